#include <doctest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "bench/statistics.h"

namespace {

// 1, 2, ... n in a shuffled order: the statistics must not depend on it.
std::vector<double> OneTo(int n)
{
    std::vector<double> values(static_cast<std::size_t>(n));
    std::iota(values.begin(), values.end(), 1.0);
    std::shuffle(values.begin(), values.end(), std::mt19937(static_cast<unsigned>(n)));
    return values;
}

}  // namespace

TEST_CASE("the median and the quartiles, interpolated between the sorted figures")
{
    struct Case {
        std::vector<double> values;
        double lower, median, upper;
    };
    const Case cases[] = {
        {OneTo(9), 3, 5, 7},
        {{4, 1, 3, 2}, 1.75, 2.5, 3.25},
        {{7}, 7, 7, 7},
        {{1.0, 1.0, 1.0, 9.0}, 1.0, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.values.size());
        const Spread spread = SpreadOf(c.values);
        CHECK(spread.count == c.values.size());
        CHECK(spread.lowerQuartile == doctest::Approx(c.lower));
        CHECK(spread.median == doctest::Approx(c.median));
        CHECK(spread.upperQuartile == doctest::Approx(c.upper));
    }
}

TEST_CASE("the median's 95 % interval is bounded by the order statistics that binomial tables give")
{
    struct Case {
        int n;
        std::optional<double> low, high;  // the ranks, as the values are 1 .. n
    };
    const Case cases[] = {
        {5, std::nullopt, std::nullopt},  // even the smallest and largest bound it only at 94 %
        {6, 1, 6},
        {20, 6, 15},
        {40, 14, 27},
        {80, 31, 50},
        {100, 40, 61},
        {120, 49, 72},
    };
    for (const Case& c : cases) {
        CAPTURE(c.n);
        const Spread spread = SpreadOf(OneTo(c.n));
        CHECK(spread.medianLow == c.low);
        CHECK(spread.medianHigh == c.high);
    }
}

TEST_CASE("a target is met or missed only when the median's interval lies wholly on one side of it")
{
    struct Case {
        std::optional<double> low, high;
        double target;
        Verdict verdict;
    };
    const Case cases[] = {
        {0.95, 1.05, 1.10, Verdict::Met},
        {0.95, 1.10, 1.10, Verdict::Met},  // at most the target
        {1.12, 1.30, 1.10, Verdict::Missed},
        {1.05, 1.15, 1.10, Verdict::Undecided},
        {1.10, 1.30, 1.10, Verdict::Undecided},
        {std::nullopt, std::nullopt, 1.10, Verdict::Undecided},
    };
    for (const Case& c : cases) {
        CAPTURE(c.target);
        Spread spread;
        spread.median = 1.0;
        spread.medianLow = c.low;
        spread.medianHigh = c.high;
        CHECK(Judge(spread, c.target) == c.verdict);
    }
    CHECK(std::string(VerdictName(Verdict::Met)) == "MET");
    CHECK(std::string(VerdictName(Verdict::Missed)) == "MISSED");
    CHECK(std::string(VerdictName(Verdict::Undecided)) == "UNDECIDED");
}

TEST_CASE("paired ratios keep only the rounds in which both programs were measured")
{
    const std::vector<std::optional<double>> subject = {110, std::nullopt, 90, 120, 50, 70};
    const std::vector<std::optional<double>> baseline = {100, 100, std::nullopt, 100, 0};
    const std::vector<double> ratios = PairedRatios(subject, baseline);
    REQUIRE(ratios.size() == 2);
    CHECK(ratios[0] == doctest::Approx(1.1));
    CHECK(ratios[1] == doctest::Approx(1.2));
}

TEST_CASE("the order of the starts: every pair both ways each two rounds, every place alike over 2n rounds")
{
    for (std::size_t n = 2; n <= 5; ++n) {
        CAPTURE(n);
        std::vector<std::vector<int>> places(n, std::vector<int>(n, 0));  // [program][place]
        for (int round = 0; round < static_cast<int>(2 * n); ++round) {
            std::vector<std::size_t> order;
            for (std::size_t j = 0; j < n; ++j) {
                order.push_back(ProgramAt(round, j, n));
                ++places[order.back()][j];
            }
            std::vector<std::size_t> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t p = 0; p < n; ++p) {
                REQUIRE(sorted[p] == p);  // every program once a round
            }
            if (round % 2 == 1) {
                // The round before, reversed: each pair went both ways.
                for (std::size_t j = 0; j < n; ++j) {
                    CHECK(order[j] == ProgramAt(round - 1, n - 1 - j, n));
                }
            }
        }
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t j = 0; j < n; ++j) {
                CHECK(places[p][j] == 2);
            }
        }
    }
}
