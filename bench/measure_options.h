#pragma once
// The measuring program's command line: the programs, the figures compared
// and how many rounds.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct Program {
    std::string name;
    std::string exe;
    std::string windowClass;
};

// The paired ratio subject/baseline of one figure, judged against the target
// where there is one.
struct Comparison {
    std::string figure;
    std::size_t subject = 0;
    std::size_t baseline = 0;
    std::optional<double> target;
};

enum class Mode { StartUp, Actions };

struct Options {
    Mode mode = Mode::StartUp;
    std::vector<Program> programs;
    std::vector<Comparison> comparisons;
    int rounds = 40;
    int warmup = 1;
    DWORD settleMs = 500;
    std::string csv;
    std::string game;
    std::string folder;  // where the working and Documents folders go; the temporary folder when empty
};

// The options, or the usage on stderr and exit status 2.
Options ParseOptions(int argc, char** argv);
