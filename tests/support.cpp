#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "network/exponential.h"

namespace {

void remove_tree(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        ::chmod(path.c_str(), 0700);
        for (const std::string& name : list_directory(path)) {
            remove_tree(path + "/" + name);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

template <int N, int M>
void plain_layer(const double (&source)[N], const double (&weights)[N + 1][M], double (&destination)[M],
                 Exponential exp_of) {
    for (int i = 0; i < M; ++i) {
        const double e = exp_of(-plain_net_input(source, weights, i));
        const double s = e + 1.0;
        destination[i] = 1.0 / s;
    }
}

}  // namespace

void ScratchDirectory::SetUp() {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    previous_ = buffer;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/figurenet-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    ASSERT_EQ(::chdir(directory_.c_str()), 0);
}

void ScratchDirectory::TearDown() {
    ASSERT_EQ(::chdir(previous_.c_str()), 0);
    remove_tree(directory_);
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

std::vector<std::string> list_directory(const std::string& path) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

std::uint64_t weight_fingerprint() {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    auto add = [&hash](const double* values, int count) {
        for (int k = 0; k < count; ++k) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &values[k], sizeof bits);
            for (int b = 0; b < 8; ++b) {
                hash ^= (bits >> (8 * b)) & 0xffU;
                hash *= 0x100000001b3ULL;
            }
        }
    };
    add(&weights1[0][0], (INPUT_COUNT + 1) * HIDDEN_COUNT);
    add(&weights2[0][0], (HIDDEN_COUNT + 1) * HIDDEN_COUNT);
    add(&weights3[0][0], (HIDDEN_COUNT + 1) * OUTPUT_COUNT);
    return hash;
}

void reference_forward(const WeightCopy& w, const double (&in)[INPUT_COUNT], double (&h1)[HIDDEN_COUNT],
                       double (&h2)[HIDDEN_COUNT], double (&out)[OUTPUT_COUNT], Exponential exp_of) {
    plain_layer(in, w.w1, h1, exp_of);
    plain_layer(h1, w.w2, h2, exp_of);
    plain_layer(h2, w.w3, out, exp_of);
}

void reference_step(WeightCopy& w, const double (&in)[INPUT_COUNT], const double (&target)[OUTPUT_COUNT],
                    Exponential exp_of) {
    double h1[HIDDEN_COUNT];
    double h2[HIDDEN_COUNT];
    double out[OUTPUT_COUNT];
    reference_forward(w, in, h1, h2, out, exp_of);
    double d3[OUTPUT_COUNT];
    double d2[HIDDEN_COUNT];
    double d1[HIDDEN_COUNT];
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        d3[i] = out[i] * (1.0 - out[i]) * (target[i] - out[i]);
    }
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        double sum = 0.0;
        for (int j = 0; j < OUTPUT_COUNT; ++j) {
            sum = sum + d3[j] * w.w3[i][j];
        }
        d2[i] = h2[i] * (1.0 - h2[i]) * sum;
    }
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        double sum = 0.0;
        for (int j = 0; j < HIDDEN_COUNT; ++j) {
            sum = sum + d2[j] * w.w2[i][j];
        }
        d1[i] = h1[i] * (1.0 - h1[i]) * sum;
    }
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        for (int j = 0; j < HIDDEN_COUNT; ++j) {
            w.w3[j][i] = w.w3[j][i] + (LEARNING_RATE * d3[i]) * h2[j];
        }
        w.w3[HIDDEN_COUNT][i] = w.w3[HIDDEN_COUNT][i] + LEARNING_RATE * d3[i];
    }
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        for (int j = 0; j < HIDDEN_COUNT; ++j) {
            w.w2[j][i] = w.w2[j][i] + (LEARNING_RATE * d2[i]) * h1[j];
        }
        w.w2[HIDDEN_COUNT][i] = w.w2[HIDDEN_COUNT][i] + LEARNING_RATE * d2[i];
    }
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        for (int j = 0; j < INPUT_COUNT; ++j) {
            w.w1[j][i] = w.w1[j][i] + (LEARNING_RATE * d1[i]) * in[j];
        }
        w.w1[INPUT_COUNT][i] = w.w1[INPUT_COUNT][i] + LEARNING_RATE * d1[i];
    }
}
