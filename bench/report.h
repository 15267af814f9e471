#pragma once
// The measured rounds written out: every start to a CSV file, each figure's
// spread and each paired ratio with its verdict to the console.

#include <optional>
#include <string>
#include <vector>

#include "measure_options.h"
#include "measurements.h"

using Rounds = std::vector<std::vector<std::optional<Figures>>>;  // [program][round]

void WriteCsv(const Options& options, const Rounds& rounds, const std::vector<std::string>& figures);

void PrintFigures(const Options& options, const Rounds& rounds, const std::vector<std::string>& figures);

// The paired ratios and, where a target is given, its verdict. False when a
// ratio could not be taken at all.
bool PrintComparisons(const Options& options, const Rounds& rounds);

// The starts that gave no figures.
int Failures(const Rounds& rounds);
