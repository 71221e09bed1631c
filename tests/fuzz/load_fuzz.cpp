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
#include "network/net.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "load fuzz: %s\n", why.c_str());
    std::abort();
}

bool all_finite(const Network& net) {
    for (const double weight : net.weights) {
        if (!std::isfinite(weight)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    const Network before = net;
    std::stringbuf file(std::string(reinterpret_cast<const char*>(data), size), std::ios::in);
    std::string problem;
    if (!read_weight_file(file, net, problem)) {
        if (net.shape != before.shape || net.weights != before.weights) {
            fail("a refused file changed the network");
        }
        if (problem.rfind("line ", 0) != 0 && problem != "the file is empty; a weight file has 29 lines") {
            fail("a refusal that does not say where: " + problem);
        }
        return 0;
    }
    if (net.weights.size() != weight_count(net.shape) || !all_finite(net)) {
        fail("a weight taken is not finite, or the weights do not fill the shape");
    }
    std::ostringstream written;
    write_weight_file(written, net);
    Network again = make_network(Shape{});
    std::stringbuf read_again(written.str(), std::ios::in);
    if (!read_weight_file(read_again, again, problem)) {
        fail("the file written back is refused: " + problem);
    }
    std::ostringstream rewritten;
    write_weight_file(rewritten, again);
    if (again.shape != net.shape || rewritten.str() != written.str()) {
        fail("the file written back does not read back to itself");
    }
    return 0;
}
