// Feeds arbitrary bytes to the weight-file reader and checks what it may do:
// a file it refuses leaves every weight as it was and says where and why; a
// file it takes gives finite weights, which it writes back as a file that it
// reads again to the same weights.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "formats/weight_file.h"
#include "network/network.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "load fuzz: %s\n", why.c_str());
    std::abort();
}

bool all_finite(const WeightSnapshot& w) {
    const double* const first = &w.w1[0][0];
    for (const double* p = first; p != first + sizeof w / sizeof(double); ++p) {
        if (!std::isfinite(*p)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    seed_random(1U);
    init_weights();
    const WeightSnapshot before = take_weights();
    std::stringbuf file(std::string(reinterpret_cast<const char*>(data), size), std::ios::in);
    std::string problem;
    if (!read_weight_file(file, problem)) {
        const WeightSnapshot after = take_weights();
        if (std::memcmp(&before, &after, sizeof before) != 0) {
            fail("a refused file changed the weights");
        }
        if (problem.rfind("line ", 0) != 0 && problem != "the file is empty; a weight file has 29 lines") {
            fail("a refusal that does not say where: " + problem);
        }
        return 0;
    }
    const WeightSnapshot loaded = take_weights();
    if (!all_finite(loaded)) {
        fail("a weight taken is not finite");
    }
    std::ostringstream written;
    write_weight_file(written);
    std::stringbuf again(written.str(), std::ios::in);
    if (!read_weight_file(again, problem)) {
        fail("the file written back is refused: " + problem);
    }
    std::ostringstream rewritten;
    write_weight_file(rewritten);
    if (rewritten.str() != written.str()) {
        fail("the file written back does not read back to itself");
    }
    return 0;
}
