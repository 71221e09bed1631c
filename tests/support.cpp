/*
 * Gives the tests a directory of their own, files read and written byte for byte, and a network
 * computed unit by unit to compare with. The scratch directory becomes the working directory of
 * the whole process until TearDown goes back, so relative names in a test land there. What
 * read_file returns passes through program_text, which changes line ends only if
 * program_writes_crlf says so. reference_step runs reference_forward first, then takes all error
 * terms from the old weights, and only then changes the weights in place. The last few functions
 * hand over to the program's own calls.
 */
#include "support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/weight_file.h"
#include "network/exponential.h"

namespace fs = std::filesystem;

namespace {

// Every directory below `path` made ours to empty, for tests that took the
// right away.
void open_up(const fs::path& path) {
    std::error_code error;
    // The status is the link's own, not its target's, so a link to a directory elsewhere is
    // neither opened nor entered. A path whose status cannot be read is passed over as well.
    if (!fs::is_directory(fs::symlink_status(path, error))) {
        return;
    }
    // The right is added before the listing below, which needs it.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        open_up(entry.path());
    }
}

template <int N, int M>
void plain_layer(const double (&source)[N], const double (&weights)[N + 1][M], double (&destination)[M],
                 Exponential exp_of) {
    for (int i = 0; i < M; ++i) {
        // The output is 1 / (e^-sum + 1); a sum of 0 gives 1 / (1 + 1) = 0.5.
        const double e = exp_of(-plain_net_input(source, weights, i));
        const double s = e + 1.0;
        destination[i] = 1.0 / s;
    }
}

}  // namespace

void ScratchDirectory::SetUp() {
    previous_ = fs::current_path().string();
    // A name nobody else holds: the clock and a count, retried if taken.
    static unsigned count = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path directory;
    do {
        directory = fs::temp_directory_path() / ("figurenet-test-" + std::to_string(now) + "-" + std::to_string(++count));
    } while (!fs::create_directory(directory));
    directory_ = directory.string();
    fs::current_path(directory);
}

void ScratchDirectory::TearDown() {
    // The process leaves first, since some systems refuse to remove a directory that is in use as
    // the working one.
    fs::current_path(previous_);
    // remove_all cannot empty a directory whose rights a test took away.
    open_up(directory_);
    std::error_code error;
    fs::remove_all(directory_, error);
    EXPECT_FALSE(error) << error.message();
}

std::string read_file(const std::string& path) {
    // Read as binary, so that carriage returns reach program_text. A file that cannot be opened
    // reads as an empty text.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return program_text(text.str(), false);
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

std::vector<std::string> list_directory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // A directory that cannot be opened gives an empty list, not an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    // The order in which a directory is listed is not specified.
    std::sort(names.begin(), names.end());
    return names;
}

bool program_writes_crlf() {
    // Worked out at the first call and kept, so a later change of the environment variable has no
    // effect.
    static const bool crlf = [] {
        const char* const program = std::getenv("FIGURENET_UNDER_TEST");
        const std::string words = program != nullptr ? program : "";
        return FIGURENET_WINDOWS != 0 || (words.size() >= 4 && words.compare(words.size() - 4, 4, ".exe") == 0);
    }();
    return crlf;
}

std::string program_text(const std::string& text, bool strict) {
    if (!program_writes_crlf()) {
        return text;
    }
    std::string lines;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Only the carriage return is skipped; the line feed is added on the next round. One that
        // stands alone stays in the text.
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
            continue;
        }
        // This looks back in `text`, not in `lines`, where the carriage return is already gone.
        if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) {
            if (!strict) {
                // The whole text goes back untouched, including the pairs already converted in
                // `lines`.
                return text;  // not the program's text
            }
            lines += "[bare line feed]";
        }
        lines.push_back(text[k]);
    }
    return lines;
}


void reference_forward(const WeightSnapshot& w, const double (&in)[INPUT_COUNT], double (&h1)[HIDDEN_COUNT],
                       double (&h2)[HIDDEN_COUNT], double (&out)[OUTPUT_COUNT], Exponential exp_of) {
    plain_layer(in, w.w1, h1, exp_of);
    plain_layer(h1, w.w2, h2, exp_of);
    plain_layer(h2, w.w3, out, exp_of);
}

void reference_step(WeightSnapshot& w, const double (&in)[INPUT_COUNT], const double (&target)[OUTPUT_COUNT],
                    Exponential exp_of, double rate) {
    double h1[HIDDEN_COUNT];
    double h2[HIDDEN_COUNT];
    double out[OUTPUT_COUNT];
    // The activations of both hidden layers are kept, as the terms and the changes below need
    // them.
    reference_forward(w, in, h1, h2, out, exp_of);
    double d3[OUTPUT_COUNT];
    double d2[HIDDEN_COUNT];
    double d1[HIDDEN_COUNT];
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        // The slope times the error: an output of 0.5 with the target 1 gives 0.5 * 0.5 * 0.5 =
        // 0.125.
        d3[i] = out[i] * (1.0 - out[i]) * (target[i] - out[i]);
    }
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        double sum = 0.0;
        for (int j = 0; j < OUTPUT_COUNT; ++j) {
            // Rows are source units and columns the units they lead to, so this follows hidden
            // unit i forward to each output j.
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
    // No weight may change before this point: d2 was taken through the old weights3, and d1
    // through the old weights2.
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        for (int j = 0; j < HIDDEN_COUNT; ++j) {
            // The brackets fix the order of the products; another grouping can round to a
            // different last bit.
            w.w3[j][i] = w.w3[j][i] + (rate * d3[i]) * h2[j];
        }
        // The row after the last source unit holds the biases, whose change is the step itself,
        // with no source to multiply by.
        w.w3[HIDDEN_COUNT][i] = w.w3[HIDDEN_COUNT][i] + rate * d3[i];
    }
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        for (int j = 0; j < HIDDEN_COUNT; ++j) {
            w.w2[j][i] = w.w2[j][i] + (rate * d2[i]) * h1[j];
        }
        w.w2[HIDDEN_COUNT][i] = w.w2[HIDDEN_COUNT][i] + rate * d2[i];
    }
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        for (int j = 0; j < INPUT_COUNT; ++j) {
            w.w1[j][i] = w.w1[j][i] + (rate * d1[i]) * in[j];
        }
        w.w1[INPUT_COUNT][i] = w.w1[INPUT_COUNT][i] + rate * d1[i];
    }
}

void train_fixed(Network& net, const PatternSet& patterns, LearningCurve* curve) {
    run_training(net, patterns, TrainingSettings{}, curve);
}

double fixed_mean_squared_error(Network& net, const PatternSet& patterns) { return mean_squared_error(net, patterns); }

void write_fixed_weight_file(std::ostream& file, const Network& net, int digits) { write_weight_file(file, net, digits); }

PatternSet one_pattern(std::vector<double> values) {
    PatternSet patterns;
    // Only the values are set; the widths stay at PatternSet's defaults, so the numbers given must
    // fit those.
    patterns.values = std::move(values);
    return patterns;
}
