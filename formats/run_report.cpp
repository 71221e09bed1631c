#include "formats/run_report.h"

#include "formats/number_text.h"
#include "network/bits.h"

namespace {

// The value's text: the one kept where it is the value kept, to the bit.
std::string text_of(double value, bool kept, double kept_value, const std::string& kept_text) {
    return kept && bits_of(value) == bits_of(kept_value) ? kept_text : format_number(value);
}

}  // namespace

const std::string& run_report_line(const TrainingRuns& runs, ReportTexts& last) {
    std::string& line = last.line;
    line.clear();
    line += "training run ";
    line += std::to_string(runs.done);
    line += ": mean squared error ";
    line += text_of(runs.start.error, last.end.measured, last.end.error, last.error);
    line += " -> ";
    last.error = format_number(runs.end.error);
    line += last.error;
    if (runs.test != nullptr) {
        line += ", held-out ";
        line += text_of(runs.start.test_error, last.end.test_measured, last.end.test_error, last.test_error);
        line += " -> ";
        last.test_error = format_number(runs.end.test_error);
        line += last.test_error;
    }
    last.end = runs.end;
    last.end.measured = true;
    last.end.test_measured = runs.test != nullptr;
    return line;
}
