/*
 * Turns the command line into an Options value in two stages: one pass over the arguments fills
 * the fields, then checks and name lookups run on the result. Ratios are held as plain names
 * during the pass and become indexes into the program list only afterwards, so a --ratio may stand
 * before the --program entries it names. A failed check prints its message with the usage and ends
 * the process, so the caller gets an Options only when the checks passed.
 */
#include "measure_options.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Since the compiler knows that control does not come back from here, indexOf below can end in
// this call without returning an index.
[[noreturn]] void Usage(const std::string& message)
{
    std::fprintf(stderr,
                 "measure: %s\n"
                 "usage: measure.exe start-up|actions [--rounds N] [--warmup N] [--settle MS] [--csv FILE]\n"
                 "                   [--folder DIR]\n"
                 "                   [--game EXE] [--ratio FIGURE SUBJECT BASELINE [TARGET]]...\n"
                 "                   --program NAME EXE CLASS --program NAME EXE CLASS [...]\n",
                 message.c_str());
    std::exit(2);
}

bool IsNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    // The tests refuse text that holds no number, trailing characters as in "10x", and negative
    // values; NaN fails the last comparison too.
    return end != text && *end == '\0' && value >= 0;
}

}  // namespace

Options ParseOptions(int argc, char** argv)
{
    Options options;
    if (argc < 2) {
        Usage("start-up or actions?");
    }
    const std::string mode = argv[1];
    if (mode == "start-up") {
        options.mode = Mode::StartUp;
    } else if (mode == "actions") {
        options.mode = Mode::Actions;
    } else {
        Usage("start-up or actions, not " + mode);
    }
    // Moves the caller's i onto the value, so that the loop's own ++i then lands on the next
    // option.
    const auto value = [&](int& i) -> const char* {
        if (i + 1 >= argc) {
            Usage(std::string(argv[i]) + " lacks its value");
        }
        return argv[++i];
    };
    const auto number = [&](int& i) {
        double n = 0;
        if (!IsNumber(value(i), n)) {
            // i already stands on the value here, so i - 1 is the option's name.
            Usage(std::string(argv[i - 1]) + ": not a number");
        }
        return n;
    };
    struct PendingRatio {
        std::string figure, subject, baseline;
        std::optional<double> target;
    };
    std::vector<PendingRatio> ratios;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds") {
            options.rounds = static_cast<int>(number(i));
        } else if (arg == "--warmup") {
            options.warmup = static_cast<int>(number(i));
        } else if (arg == "--settle") {
            options.settleMs = static_cast<DWORD>(number(i));
        } else if (arg == "--csv") {
            options.csv = value(i);
        } else if (arg == "--folder") {
            options.folder = value(i);
        } else if (arg == "--game") {
            options.game = value(i);
        } else if (arg == "--program") {
            if (i + 3 >= argc) {
                Usage("--program needs NAME EXE CLASS");
            }
            options.programs.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
            i += 3;
        } else if (arg == "--ratio") {
            if (i + 3 >= argc) {
                Usage("--ratio needs FIGURE SUBJECT BASELINE");
            }
            PendingRatio ratio{argv[i + 1], argv[i + 2], argv[i + 3], std::nullopt};
            i += 3;
            double target = 0;
            // The target is optional, so the next argument is consumed only if it reads as a
            // number: "--ratio Run A B 1.05" takes 1.05, while in "--ratio Run A B --csv F" the
            // --csv is left for the loop.
            if (i + 1 < argc && IsNumber(argv[i + 1], target)) {
                ratio.target = target;
                ++i;
            }
            ratios.push_back(ratio);
        } else {
            Usage("unknown argument " + arg);
        }
    }
    if (options.programs.size() < 2) {
        Usage("two programs or more are needed");
    }
    if (options.rounds < 1) {
        Usage("--rounds must be at least 1");
    }
    if (options.mode == Mode::Actions && options.game.empty()) {
        Usage("actions needs --game");
    }
    // With two programs of the same name, the first one given is the one found.
    const auto indexOf = [&](const std::string& name) {
        for (std::size_t p = 0; p < options.programs.size(); ++p) {
            if (options.programs[p].name == name) {
                return p;
            }
        }
        Usage("--ratio names no program " + name);
    };
    for (const PendingRatio& r : ratios) {
        options.comparisons.push_back({r.figure, indexOf(r.subject), indexOf(r.baseline), r.target});
    }
    return options;
}
