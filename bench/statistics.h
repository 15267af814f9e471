#pragma once
// The benchmark's arithmetic: the ratios of two programs' figures round by
// round, their median and middle half, and the verdict on a target. Plain
// C++, so that it is tested natively with the rest of the plain logic.

#include <cstddef>
#include <optional>
#include <vector>

// The middle of a set of figures and how far they spread.
struct Spread {
    std::size_t count = 0;
    double lowerQuartile = 0;
    double median = 0;
    double upperQuartile = 0;
    // Where the median of all such rounds lies, with 95 % confidence, from
    // the order statistics alone (no assumption about the distribution).
    // Absent below six figures: no two of them bound it that surely.
    std::optional<double> medianLow;
    std::optional<double> medianHigh;
};

// Quartiles by linear interpolation between the sorted figures (the same as
// a spreadsheet's QUARTILE); nothing but zeros for no figures.
Spread SpreadOf(std::vector<double> values);

// subject[i] / baseline[i] for every round in which both were measured (and
// the baseline's figure is above zero).
std::vector<double> PairedRatios(const std::vector<std::optional<double>>& subject,
                                 const std::vector<std::optional<double>>& baseline);

// MET when the median's whole confidence interval is at or below the target,
// MISSED when it is wholly above, UNDECIDED when the target falls inside it
// or there are too few rounds to bound it.
enum class Verdict { Met, Missed, Undecided };
Verdict Judge(const Spread& ratios, double target);
const char* VerdictName(Verdict verdict);

// The program started j-th of n in round i: turned by one every second
// round, and every other round in reverse. Each two rounds put every pair of
// programs in both orders, and over 2n rounds every program takes every
// place equally often (n = 2: AB BA BA AB; n = 3: all six orders), so that
// neither following another program's end nor going first favours one.
std::size_t ProgramAt(int round, std::size_t j, std::size_t n);
