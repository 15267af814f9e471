/*
 * Reduces measured values to a median, quartiles and a confidence interval, and judges paired
 * ratios against a target by that interval rather than by the median alone. Ratios are formed
 * round by round first, and their spread is what gets judged. The order in which programs take
 * their turns is worked out here as well.
 */
#include "statistics.h"

#include <algorithm>
#include <cmath>

namespace {

// The figure at fraction p of the sorted values, interpolated.
double Quantile(const std::vector<double>& sorted, double p)
{
    // For 1, 2, 3, 4 and p = 0.25 the position is 0.75, which gives 1.75. The list must not be
    // empty, as size() - 1 would wrap around.
    const double at = p * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// P(B <= k) for B binomial with n trials of one half each.
double BinomialHalfAtMost(std::size_t n, std::size_t k)
{
    // Summed from logarithms, because factorials beyond 170 overflow a double.
    const double logHalfToN = -static_cast<double>(n) * std::log(2.0);
    const double logNFactorial = std::lgamma(static_cast<double>(n) + 1);
    double sum = 0;
    for (std::size_t i = 0; i <= k && i <= n; ++i) {
        sum += std::exp(logNFactorial - std::lgamma(static_cast<double>(i) + 1) -
                        std::lgamma(static_cast<double>(n - i) + 1) + logHalfToN);
    }
    return sum;
}

}  // namespace

Spread SpreadOf(std::vector<double> values)
{
    Spread spread;
    spread.count = values.size();
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.lowerQuartile = Quantile(values, 0.25);
    spread.median = Quantile(values, 0.5);
    spread.upperQuartile = Quantile(values, 0.75);
    // The k-th smallest and the k-th largest bound the median with
    // confidence 1 - 2 P(B <= k - 1); the largest k that keeps it at 95 %.
    const std::size_t n = values.size();
    std::size_t k = 0;
    // With n = 10 the doubled tails are 0.002, 0.021 and 0.109 for k = 0, 1 and 2, so k ends at 2
    // and the bounds are the second smallest and second largest values. Five values give 0.0625 at
    // once and hence no interval.
    while (k + 1 <= n / 2 && 2 * BinomialHalfAtMost(n, k) <= 0.05) {
        ++k;
    }
    if (k > 0) {
        spread.medianLow = values[k - 1];
        spread.medianHigh = values[n - k];
    }
    return spread;
}

std::vector<double> PairedRatios(const std::vector<std::optional<double>>& subject,
                                 const std::vector<std::optional<double>>& baseline)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(subject.size(), baseline.size()); ++i) {
        // A round counts only if both programs have a value, and a baseline of zero is left out
        // rather than divided by.
        if (subject[i] && baseline[i] && *baseline[i] > 0) {
            ratios.push_back(*subject[i] / *baseline[i]);
        }
    }
    return ratios;
}

Verdict Judge(const Spread& ratios, double target)
{
    if (!ratios.medianLow || !ratios.medianHigh) {
        return Verdict::Undecided;
    }
    // The whole interval must lie on one side: 0.90 - 1.04 meets a target of 1.05, 1.06 - 1.10
    // misses it, and 1.00 - 1.10 decides nothing.
    if (*ratios.medianHigh <= target) {
        return Verdict::Met;
    }
    if (*ratios.medianLow > target) {
        return Verdict::Missed;
    }
    return Verdict::Undecided;
}

const char* VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Met: return "MET";
    case Verdict::Missed: return "MISSED";
    case Verdict::Undecided: return "UNDECIDED";
    }
    return "UNDECIDED";
}

std::size_t ProgramAt(int round, std::size_t j, std::size_t n)
{
    // Rounds go in pairs, the second running the first one's order backwards, and each pair starts
    // one program further on. With n = 3, rounds 0 to 3 run 0 1 2, 2 1 0, 1 2 0 and 0 2 1.
    const std::size_t turn = static_cast<std::size_t>(round / 2) % n;
    const std::size_t place = round % 2 ? n - 1 - j : j;
    return (turn + place) % n;
}
