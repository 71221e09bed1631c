// The line a training run reports, the console's and the page's alike.
#pragma once

#include <string>

#include "training/training_runs.h"

// "training run K: mean squared error A -> B", K the runs done, A and B the
// training error before and after the last run; with held-out patterns,
// ", held-out C -> D" the same of those. No line end.
std::string run_report_line(const TrainingRuns& runs);
