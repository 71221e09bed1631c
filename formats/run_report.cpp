/*
 * Writes the text of a training run's report: one line of errors before and after, and a table of
 * true against predicted labels. The line is built in the caller's ReportTexts, which carries the
 * last end values and their texts from call to call, so a starting error equal to the last ending
 * one is not formatted again. The table depends on its arguments alone: cells are filled as text,
 * columns measured, then rows padded.
 */
#include "formats/run_report.h"

#include <algorithm>

#include "formats/number_text.h"
#include "network/bits.h"

namespace {

// The value's text: the one kept where it is the value kept, to the bit.
std::string text_of(double value, bool kept, double kept_value, const std::string& kept_text) {
    // Bits are compared rather than values, so 0.0 and -0.0 count as different, while a NaN can
    // match itself.
    return kept && bits_of(value) == bits_of(kept_value) ? kept_text : format_number(value);
}

}  // namespace

const std::string& run_report_line(const TrainingRuns& runs, ReportTexts& last) {
    std::string& line = last.line;
    line.clear();
    line += "training run ";
    line += std::to_string(runs.done);
    line += ": mean squared error ";
    // Must come before last.error is overwritten below, as it may reuse the text of the previous
    // run's end.
    line += text_of(runs.start.error, last.end.measured, last.end.error, last.error);
    line += " -> ";
    last.error = format_number(runs.end.error);
    line += last.error;
    if (!runs.patterns.labels.empty()) {
        line += ", accuracy ";
        line += format_number(runs.end.accuracy);
    }
    if (runs.test != nullptr) {
        line += ", held-out ";
        line += text_of(runs.start.test_error, last.end.test_measured, last.end.test_error, last.test_error);
        line += " -> ";
        last.test_error = format_number(runs.end.test_error);
        line += last.test_error;
        if (!runs.test->labels.empty()) {
            line += ", held-out accuracy ";
            line += format_number(runs.end.test_accuracy);
        }
    }
    last.end = runs.end;
    last.end.measured = true;
    // Without held-out patterns test_error keeps an older text; false here stops the next line
    // from reusing it.
    last.end.test_measured = runs.test != nullptr;
    return line;
}

std::string confusion_text(const ClassCounts& counts, const std::vector<std::string>& labels, const char* noun) {
    const auto classes = static_cast<std::size_t>(counts.classes);
    // The first column holds the true labels, each other a predicted one.
    std::vector<std::vector<std::string>> cells(classes + 1, std::vector<std::string>(classes + 1));
    for (std::size_t k = 0; k < classes; ++k) {
        cells[0][k + 1] = labels[k];
        cells[k + 1][0] = labels[k];
        for (std::size_t j = 0; j < classes; ++j) {
            // The matrix is stored row by row, true label first: with 3 classes, true 1 predicted
            // as 2 is at 1 * 3 + 2 = 5.
            cells[k + 1][j + 1] = std::to_string(counts.matrix[k * classes + j]);
        }
    }
    std::vector<std::size_t> widths(classes + 1, 0);
    for (const auto& row : cells) {
        for (std::size_t j = 0; j <= classes; ++j) {
            widths[j] = std::max(widths[j], row[j].size());
        }
    }
    std::string text = std::string("confusion matrix of the ") + noun +
                       ", a row for each true label, a column for each predicted one:\n";
    for (const auto& row : cells) {
        // The labels of the rows to the left, the counts to the right.
        text += row[0] + std::string(widths[0] - row[0].size(), ' ');
        for (std::size_t j = 1; j <= classes; ++j) {
            // Two blanks part the columns: in a column 4 wide, "12" gets 4 - 2 + 2 = 4 blanks
            // before it.
            text += std::string(widths[j] - row[j].size() + 2, ' ') + row[j];
        }
        text += '\n';
    }
    return text;
}
