// The line a training run reports, the console's and the page's alike.
#pragma once

#include <string>

#include "training/training_runs.h"

// The texts a line ended with, kept for the next line: a run starts with
// the errors the run before ended with, so each error is written once.
struct ReportTexts {
    RunEnd end{};
    std::string error;
    std::string test_error;
    std::string line;  // the last line, its room kept for the next
};

// "training run K: mean squared error A -> B", K the runs done, A and B the
// training error before and after the last run; with held-out patterns,
// ", held-out C -> D" the same of those. No line end. `last` holds the
// texts of the line before, and then those of this one, the line itself
// among them: what is returned lasts until the next line is made.
const std::string& run_report_line(const TrainingRuns& runs, ReportTexts& last);
