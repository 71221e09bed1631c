#include "console/dialogue.h"

#include <exception>
#include <string>

#include "console/number_text.h"
#include "platform/signals.h"
#include "console/weight_file.h"
#include "network/network.h"
#include "training/training.h"

namespace {

constexpr int END = std::char_traits<char>::eof();

void write_line(std::ostream& out, const std::string& text) { out << text << '\n' << std::flush; }

// Takes the rest of the current line, its line end included, and appends to
// `text` the part of it up to the first blank, cut to a short quote. Returns
// false if the input ended before a line end.
bool discard_line(std::streambuf& in, std::string& text, bool& cut) {
    bool in_word = true;
    cut = text.size() > QUOTE_LIMIT;
    if (cut) {
        text.resize(QUOTE_LIMIT);
    }
    for (int c = in.sgetc(); c != END; c = in.snextc()) {
        if (c == '\n') {
            in.sbumpc();
            return true;
        }
        in_word = in_word && !is_blank(c);
        if (in_word) {
            if (text.size() < QUOTE_LIMIT) {
                text.push_back(static_cast<char>(c));
            } else {
                cut = true;
            }
        }
    }
    return false;
}

// ",6": most likely the tail of 0,6 typed with a decimal comma.
bool decimal_comma(const std::string& text) { return text.size() >= 2 && text[0] == ',' && text[1] >= '0' && text[1] <= '9'; }

// Reads the six values of a figure into `inputs`. An unreadable value is
// reported, the rest of its line dropped and the figure asked for afresh,
// leaving `inputs` as it was. False at the end of the input.
bool read_figure(std::streambuf& in, std::ostream& out, std::ostream& err) {
    double figure[INPUT_COUNT];
    std::string text;
    for (;;) {
        int k = 0;
        NumberRead result = NumberRead::value;
        for (; k < INPUT_COUNT; ++k) {
            result = read_number(in, figure[k], text);
            if (result != NumberRead::value) {
                break;
            }
        }
        if (result == NumberRead::end_of_input) {
            return false;
        }
        if (result == NumberRead::value) {
            for (int i = 0; i < INPUT_COUNT; ++i) {
                inputs[i] = figure[i];
            }
            return true;
        }
        bool cut = false;
        const bool more = discard_line(in, text, cut);
        // Input that is always ready never waits: a signal is looked for here.
        if (caught_signal() != Caught::nothing) {
            return false;
        }
        err << "figurenet: value " << k + 1 << " of the figure could not be read: " << quote_text(text, cut)
            << (result == NumberRead::out_of_range ? " is too large or too small for a double"
                                                   : " is not a number")
            << (decimal_comma(text) ? "; the decimal separator is a point" : "") << std::endl;
        if (!more) {
            return false;
        }
        write_line(out, "Input figure");
        if (!out) {
            return false;
        }
    }
}

// The loop; returns when the exit answer is 1, the input ends or a signal
// that ends the dialogue has been caught.
void hold_dialogue(std::streambuf& in, std::ostream& out, std::ostream& err, bool report) {
    char learn_answer = '0';
    char exit_answer = '0';
    long long runs = 0;
    for (;;) {
        if (learn_answer == '1') {
            const double before = report ? mean_squared_error() : 0.0;
            run_training();
            ++runs;
            if (report) {
                err << "training run " << runs << ": mean squared error " << format_number(before) << " -> "
                    << format_number(mean_squared_error()) << std::endl;
            }
        }
        // A signal caught during the run, or with input still buffered.
        if (caught_signal() != Caught::nothing) {
            return;
        }
        write_line(out, "Do you want to exit 1-yes, any-no");
        // Nobody can follow a dialogue whose output cannot be written.
        if (!out || !read_answer(in, exit_answer) || exit_answer == '1') {
            return;
        }
        write_line(out, "");
        write_line(out, "Input figure");
        if (!out || !read_figure(in, out, err)) {
            return;
        }
        forward_pass();
        for (const double output : outputs) {
            write_line(out, "");
            write_line(out, format_number(output));
        }
        write_line(out, "");
        write_line(out, "Do you want to continue learning 1-yes, any-no");
        if (!out || !read_answer(in, learn_answer)) {
            return;
        }
    }
}

}  // namespace

int run_program(std::istream& in, std::ostream& out, std::ostream& err, const ProgramStart& start) {
    std::string reason;
    if (!weights_can_be_saved(reason)) {
        err << "figurenet: warning: the weights will not be saved unless this is mended: " << reason << std::endl;
    }
    if (!start.loaded) {
        seed_random(start.seed);
        init_weights();
    }

    // The dialogue begins: a signal from here on is noted and acted on.
    note_signals();
    int status = 0;
    try {
        hold_dialogue(*in.rdbuf(), out, err, start.report);
    } catch (const std::exception& failure) {
        // A read error: the dialogue ends there, and the weights are saved
        // as at the end of the input.
        err << "figurenet: the input could not be read: " << failure.what() << std::endl;
        status = 1;
    }
    const Caught signal = caught_signal();
    if (signal == Caught::interrupt) {
        err << "figurenet: interrupted; nothing was saved, result.txt is as it was" << std::endl;
        return status_after(signal);
    }
    if (!out && signal == Caught::nothing) {
        err << "figurenet: the dialogue could not be written to the output; it ended there" << std::endl;
        status = 1;
    }

    if (!save_weights(reason)) {
        err << "figurenet: the weights were not saved to result.txt: " << reason << std::endl;
        return 1;
    }
    if (signal != Caught::nothing) {
        err << "figurenet: " << (signal == Caught::hang_up ? "hung up" : "terminated")
            << "; the weights were saved to result.txt" << std::endl;
        return status_after(signal);
    }
    return status;
}
