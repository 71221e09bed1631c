#include "formats/run_report.h"

#include "formats/number_text.h"

std::string run_report_line(const TrainingRuns& runs) {
    std::string line = "training run " + std::to_string(runs.done) + ": mean squared error " +
                       format_number(runs.start.error) + " -> " + format_number(runs.end.error);
    if (runs.test != nullptr) {
        line += ", held-out " + format_number(runs.start.test_error) + " -> " + format_number(runs.end.test_error);
    }
    return line;
}
