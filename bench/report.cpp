/*
 * Writes the collected rounds as a CSV file and as two console tables, one of each program's
 * figures and one of the paired ratios. The tables pull one figure out of the rounds as a list and
 * leave the arithmetic and the verdicts to the statistics functions. The outer index of the rounds
 * must match the order of the programs in the options, since names and comparisons are looked up
 * by it.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

#include "statistics.h"

namespace {

// Keeps one entry per round, empty where the start failed or lacks the figure. Entry i therefore
// means the same round for two programs, which the pairing of ratios depends on.
std::vector<std::optional<double>> FigureOf(const std::vector<std::optional<Figures>>& rounds,
                                            const std::string& figure)
{
    std::vector<std::optional<double>> values;
    for (const auto& round : rounds) {
        values.push_back(round ? round->Get(figure) : std::nullopt);
    }
    return values;
}

// Closes the gaps, which is fine for the spread of one program but would shift rounds against each
// other if used before pairing.
std::vector<double> Present(const std::vector<std::optional<double>>& values)
{
    std::vector<double> present;
    for (const auto& value : values) {
        if (value) {
            present.push_back(*value);
        }
    }
    return present;
}

const char* Unit(const std::string& figure) { return figure == "working-set" ? "KiB" : "ms"; }

}  // namespace

void WriteCsv(const Options& options, const Rounds& rounds, const std::vector<std::string>& figures)
{
    if (options.csv.empty()) {
        return;
    }
    FILE* csv = std::fopen(options.csv.c_str(), "w");
    if (!csv) {
        std::fprintf(stderr, "measure: cannot write %s\n", options.csv.c_str());
        return;
    }
    std::fprintf(csv, "program,round");
    for (const auto& figure : figures) {
        std::fprintf(csv, ",%s", figure.c_str());
    }
    std::fputc('\n', csv);
    for (std::size_t p = 0; p < options.programs.size(); ++p) {
        for (std::size_t r = 0; r < rounds[p].size(); ++r) {
            // A failed start gets no row. Rounds are numbered from 1 by their position, so if the
            // second of three failed, the file shows rounds 1 and 3.
            if (!rounds[p][r]) {
                continue;
            }
            std::fprintf(csv, "%s,%zu", options.programs[p].name.c_str(), r + 1);
            for (const auto& figure : figures) {
                // A figure that the round lacks is written as 0.000, which keeps the columns in
                // line with the header.
                std::fprintf(csv, ",%.3f", rounds[p][r]->Get(figure).value_or(0));
            }
            std::fputc('\n', csv);
        }
    }
    std::fclose(csv);
}

void PrintFigures(const Options& options, const Rounds& rounds, const std::vector<std::string>& figures)
{
    std::printf("%-14s %-12s %8s %19s %8s %8s\n", "program", "figure", "median", "middle half", "min", "max");
    for (std::size_t p = 0; p < options.programs.size(); ++p) {
        for (const auto& figure : figures) {
            const std::vector<double> values = Present(FigureOf(rounds[p], figure));
            // Besides skipping an empty row, this protects the dereferenced minimum and maximum
            // below, which need at least one value.
            if (values.empty()) {
                continue;
            }
            const Spread spread = SpreadOf(values);
            // Fills the * precisions in the format: whole KiB, but tenths of a millisecond.
            const int decimals = figure == "working-set" ? 0 : 1;
            std::printf("%-14s %-12s %8.*f %8.*f - %-8.*f %8.*f %8.*f  %s\n", options.programs[p].name.c_str(),
                        figure.c_str(), decimals, spread.median, decimals, spread.lowerQuartile, decimals,
                        spread.upperQuartile, decimals, *std::min_element(values.begin(), values.end()),
                        decimals, *std::max_element(values.begin(), values.end()), Unit(figure));
        }
    }
}

bool PrintComparisons(const Options& options, const Rounds& rounds)
{
    bool measured = true;
    std::printf("\npaired ratios (one program's figure over the other's, round by round):\n");
    std::printf("%-12s %-16s %6s %13s   %-13s %5s\n", "figure", "ratio", "median", "middle half",
                "median's 95 %", "pairs");
    for (const Comparison& c : options.comparisons) {
        const std::string name = options.programs[c.subject].name + "/" + options.programs[c.baseline].name;
        const std::vector<double> ratios =
            PairedRatios(FigureOf(rounds[c.subject], c.figure), FigureOf(rounds[c.baseline], c.figure));
        // One ratio without pairs makes the result false, yet the loop goes on so that the
        // remaining ratios are still printed.
        if (ratios.empty()) {
            std::printf("%-12s %-16s not measured\n", c.figure.c_str(), name.c_str());
            measured = false;
            continue;
        }
        const Spread spread = SpreadOf(ratios);
        // The dash stays when there are too few pairs for an interval; SpreadOf gives one from six
        // values on. Judge then answers undecided.
        char interval[32] = "-";
        if (spread.medianLow && spread.medianHigh) {
            std::snprintf(interval, sizeof interval, "%.2f - %.2f", *spread.medianLow, *spread.medianHigh);
        }
        std::printf("%-12s %-16s %6.2f %6.2f - %-6.2f   %-13s %5zu", c.figure.c_str(), name.c_str(), spread.median,
                    spread.lowerQuartile, spread.upperQuartile, interval, spread.count);
        if (c.target) {
            std::printf("   at most %.2f  %s", *c.target, VerdictName(Judge(spread, *c.target)));
        }
        std::printf("\n");
    }
    return measured;
}

int Failures(const Rounds& rounds)
{
    int failures = 0;
    for (const auto& program : rounds) {
        // Comparing with nullopt asks only whether the entry is empty, so Figures needs no
        // equality operator.
        failures += static_cast<int>(std::count(program.begin(), program.end(), std::nullopt));
    }
    return failures;
}
