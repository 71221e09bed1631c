#include "console/dialogue.h"

#include <exception>
#include <string>
#include <vector>

#include "formats/labelled_patterns.h"
#include "formats/number_text.h"
#include "platform/signals.h"
#include "network/net.h"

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
        in_word = in_word && !is_whitespace(c);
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

// Reads the values of a figure, as many as `figure` holds: one per input of
// the net. An unreadable value is reported, the rest of its line dropped and
// the figure asked for afresh, leaving `figure` unusable. False at the end
// of the input.
bool read_figure(std::streambuf& in, std::ostream& out, std::ostream& err, std::vector<double>& figure) {
    std::string text;
    const auto count = static_cast<int>(figure.size());
    for (;;) {
        int k = 0;
        NumberRead result = NumberRead::value;
        for (; k < count; ++k) {
            result = read_number(in, figure[static_cast<std::size_t>(k)], text);
            if (result != NumberRead::value) {
                break;
            }
        }
        if (result == NumberRead::end_of_input) {
            return false;
        }
        if (result == NumberRead::value) {
            return true;
        }
        bool cut = false;
        const bool more = discard_line(in, text, cut);
        // Input that is always ready never waits: a signal is looked for here.
        if (let_in_signal() != Caught::nothing) {
            return false;
        }
        err << "figurenet: value " << k + 1 << " of the figure could not be read: " << quote_text(text, cut)
            << (result == NumberRead::out_of_range ? " is too large or too small for a double"
                                                   : " is not a number")
            << (decimal_comma(text) ? std::string("; ") + DECIMAL_POINT_REMINDER : std::string()) << std::endl;
        if (!more) {
            return false;
        }
        write_line(out, "Input figure");
        if (!out) {
            return false;
        }
    }
}

}  // namespace

void hold_dialogue(std::streambuf& in, std::ostream& out, std::ostream& err, ConsoleRuns& console) {
    char learn_answer = '0';
    char exit_answer = '0';
    Network& net = console.runs.net;
    std::vector<double> figure(static_cast<std::size_t>(input_count(net.shape)));
    std::vector<double> answer;
    for (;;) {
        if (learn_answer == '1') {
            train_at_console(console);
        }
        // A signal caught during the run, or with input still buffered.
        if (let_in_signal() != Caught::nothing) {
            return;
        }
        write_line(out, "Do you want to exit 1-yes, any-no");
        // Nobody can follow a dialogue whose output cannot be written.
        if (!out || !read_answer(in, exit_answer) || exit_answer == '1') {
            return;
        }
        write_line(out, "");
        write_line(out, "Input figure");
        if (!out || !read_figure(in, out, err, figure)) {
            return;
        }
        answer.resize(static_cast<std::size_t>(output_count(net.shape)));
        answer_figure(net, figure.data(), answer.data());
        if (console.labels != nullptr && !console.labels->empty()) {
            // The class first, the outputs it comes from after it.
            const int predicted = predicted_class(output_units(net), output_count(net.shape));
            write_line(out, "");
            write_line(out, label_field((*console.labels)[static_cast<std::size_t>(predicted)]));
        }
        for (int i = 0; i < output_count(net.shape); ++i) {
            write_line(out, "");
            write_line(out, format_number(answer[i]));
        }
        write_line(out, "");
        write_line(out, "Do you want to continue learning 1-yes, any-no");
        if (!out || !read_answer(in, learn_answer)) {
            return;
        }
    }
}
