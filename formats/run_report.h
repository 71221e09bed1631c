// The line a training run reports, the console's and the page's alike.
#pragma once

#include <string>
#include <vector>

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
// ", held-out C -> D" the same of those; of labelled patterns, after each
// error the share of patterns sorted into their class after the run:
// ", accuracy P" and ", held-out accuracy Q". No line end. `last` holds the
// texts of the line before, and then those of this one, the line itself
// among them: what is returned lasts until the next line is made.
const std::string& run_report_line(const TrainingRuns& runs, ReportTexts& last);

// The confusion matrix of labelled patterns (`noun`: "held-out patterns"),
// a heading line, then a line of the predicted labels and a line for each
// true label, its count of patterns for each predicted one; every column
// right-aligned to its widest entry. Each line ends in a line end.
std::string confusion_text(const ClassCounts& counts, const std::vector<std::string>& labels, const char* noun);
