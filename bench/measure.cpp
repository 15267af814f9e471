// Measures what a user of a window program waits for, against other
// programs started in turn with it, and judges the ratios against targets.
//
//   measure.exe start-up [options] --program NAME EXE CLASS (two or more)
//   measure.exe actions --game EXE [options] --program NAME EXE CLASS (two or more)
//     --rounds N            rounds; each starts every program once (40)
//     --warmup N            untimed rounds first, so that no program pays for
//                           a cold file cache alone (1)
//     --settle MS           start-up: wait after the window is painted before
//                           reading the working set (500)
//     --csv FILE            every timed start as one line
//     --ratio FIGURE SUBJECT BASELINE [TARGET]
//                           print the paired ratio SUBJECT/BASELINE of FIGURE
//                           (start-up, working-set; About, Run), and judge it
//                           against TARGET when one is given
//
// Start-up: from just before CreateProcess until a visible top-level window
// of class CLASS belongs to the new process and it, and every visible
// window in it, has been painted (no update region left): what the user
// sees, not merely a window that exists. The working set is read once the
// window has stood for the settle time; then the window gets WM_CLOSE (and
// the process is terminated if it has not ended within 5 s). Each start
// begins after the previous program's process has ended.
//
// Actions: each program is started once per round and waited for until its
// window is painted and, where it fades in, fully opaque; then two things a
// user does are timed, each from the moment the input is posted:
//   About: Alt+A (WM_SYSCHAR) until the About label is visible and the
//     window, the tab row, the page and every window in them are painted;
//   Run: Alt+G back to the first page, then a click (BM_CLICK) on the Run
//     button until the fake game has started and signalled its event.
// Both programs get the Run's parameters on their command line (the bare
// program starts the game with them; Tarvelo reads no command line), and
// the game's command line is checked to carry them. The Documents folder
// holds a game configuration, so that each Run backs it up and patches it as
// at a user's; it is checked to be back as it was after each close.
//
// Rounds are interleaved, and the order of the programs turns by one every
// round, so that none always follows another's exit. A ratio is taken in
// each round between the two programs' figures of that round (the machine's
// load changes more between rounds than within one); the median of those
// paired ratios, their middle half and the median's 95 % confidence interval
// are printed. A target is MET when that whole interval is at or below it,
// MISSED when the whole interval is above it, and UNDECIDED otherwise (see
// statistics.h).
//
// The programs run in an empty temporary working folder, with the Documents
// folder pointed at a temporary folder, so that nothing a user keeps there
// is touched.

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "bench_names.h"
#include "statistics.h"

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string name;
    std::string exe;
    std::string windowClass;
};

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
};

// One program's figures in one round, by name ("start-up", "Run" ...).
struct Figures {
    std::vector<std::pair<std::string, double>> values;
    std::optional<double> Get(const std::string& figure) const
    {
        for (const auto& [name, value] : values) {
            if (name == figure) {
                return value;
            }
        }
        return std::nullopt;
    }
};

constexpr DWORD ShowTimeoutMs = 15000;
constexpr DWORD CloseTimeoutMs = 5000;
constexpr DWORD ActionTimeoutMs = 10000;
constexpr DWORD ActionSettleMs = 200;

double Now()
{
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

// Polls every millisecond until done() or the timeout; the time it became true.
template <typename Done>
std::optional<double> WaitFor(Done done, DWORD timeoutMs)
{
    const double start = Now();
    for (;;) {
        if (done()) {
            return Now();
        }
        if (Now() - start > timeoutMs) {
            return std::nullopt;
        }
        Sleep(1);
    }
}

// The visible top-level window of this class that belongs to the process.
HWND VisibleWindowOf(DWORD processId, const char* windowClass)
{
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, windowClass, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

BOOL CALLBACK StopAtUnpainted(HWND child, LPARAM painted)
{
    if (GetUpdateRect(child, nullptr, FALSE) && IsWindowVisible(child)) {
        *reinterpret_cast<bool*>(painted) = false;
        return FALSE;
    }
    return TRUE;
}

// The window and every visible window in it have nothing left to paint.
bool Painted(HWND window)
{
    if (GetUpdateRect(window, nullptr, FALSE)) {
        return false;
    }
    bool painted = true;
    EnumChildWindows(window, &StopAtUnpainted, reinterpret_cast<LPARAM>(&painted));
    return painted;
}

// Opaque: not layered, or layered at full opacity.
bool FullyShown(HWND window)
{
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        !GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) {
        return true;
    }
    return alpha == 255;
}

// A started program, closed (or, failing that, ended) when the object goes.
class Started {
public:
    Started(const Program& program, const std::string& arguments, const std::string& workFolder)
    {
        std::string commandLine = "\"" + program.exe + "\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workFolder.c_str(),
                            &startup, &process_)) {
            error_ = "CreateProcess failed with error " + std::to_string(GetLastError());
            process_ = {};
        }
    }
    ~Started()
    {
        if (!process_.hProcess) {
            return;
        }
        if (!Ended()) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, CloseTimeoutMs);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool Running() const { return process_.hProcess != nullptr; }
    bool Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }

    // Its window, once visible; nothing if it did not start, ended or did
    // not show in time.
    HWND WaitForWindow(const Program& program, std::string& error) const
    {
        if (!Running()) {
            error = error_;
            return nullptr;
        }
        HWND window = nullptr;
        const auto shown = WaitFor(
            [&] {
                window = VisibleWindowOf(process_.dwProcessId, program.windowClass.c_str());
                return window != nullptr || Ended();
            },
            ShowTimeoutMs);
        if (!window) {
            error = shown ? "the program ended before its window showed" : "no visible window of class " +
                                                                                program.windowClass + " in time";
        }
        return window;
    }

    // WM_CLOSE, and whether the process then ended in time.
    bool Close(HWND window) const
    {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return WaitForSingleObject(process_.hProcess, CloseTimeoutMs) == WAIT_OBJECT_0;
    }

    HANDLE Process() const { return process_.hProcess; }

private:
    PROCESS_INFORMATION process_{};
    std::string error_;
};

// ---- Start-up ----------------------------------------------------------------

std::optional<Figures> StartOnce(const Program& program, const std::string& workFolder, DWORD settleMs,
                                 std::string& error)
{
    const double start = Now();
    const Started started(program, "", workFolder);
    const HWND window = started.WaitForWindow(program, error);
    if (!window) {
        return std::nullopt;
    }
    const double shown = Now();
    const auto painted = WaitFor([&] { return Painted(window); }, ShowTimeoutMs);
    if (!painted) {
        error = "the window was not painted in time";
        return std::nullopt;
    }
    Sleep(settleMs);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(started.Process(), &memory, sizeof memory);
    Figures figures;
    figures.values = {{"start-up", *painted - start},
                      {"shown", shown - start},
                      {"working-set", static_cast<double>(memory.WorkingSetSize) / 1024.0}};
    if (!started.Close(window)) {
        error = "the program did not close";
        return std::nullopt;
    }
    return figures;
}

// ---- Run and About -----------------------------------------------------------

// The descendant of parent with this control id (depth first), or null.
HWND ControlOf(HWND parent, int id)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) {
            return child;
        }
        if (const HWND inner = ControlOf(child, id)) {
            return inner;
        }
    }
    return nullptr;
}

std::string TextOf(HWND window)
{
    char text[1024] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                        ActionTimeoutMs, nullptr);
    return text;
}

// What follows the program on a command line, quoted or not.
std::string ArgumentsOf(const std::string& commandLine)
{
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        at = commandLine.find('"', 1);
        at = at == std::string::npos ? commandLine.size() : at + 1;
    } else {
        at = commandLine.find_first_of(" \t");
        at = at == std::string::npos ? commandLine.size() : at;
    }
    at = commandLine.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : commandLine.substr(at);
}

// A game configuration the size of a real one, with the entry a Run sets.
std::string EngineConfigFixture()
{
    std::string text = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nMinSmoothedFrameRate=22\r\n"
                       "MaxSmoothedFrameRate=62\r\n\r\n";
    for (int section = 0; text.size() < 24 * 1024; ++section) {
        text += "[Engine.Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 12; ++key) {
            text += "Setting" + std::to_string(key) + "=Value " + std::to_string(section * 12 + key) + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GameSignal {
public:
    GameSignal()
        : started_(CreateEventA(nullptr, FALSE, FALSE, BENCH_GAME_STARTED_EVENT)),
          mapping_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      BENCH_GAME_COMMAND_LINE_SIZE, BENCH_GAME_COMMAND_LINE_MAPPING)),
          view_(mapping_ ? static_cast<char*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0)) : nullptr)
    {
    }
    ~GameSignal()
    {
        if (view_) {
            UnmapViewOfFile(view_);
        }
        if (mapping_) {
            CloseHandle(mapping_);
        }
        if (started_) {
            CloseHandle(started_);
        }
    }
    GameSignal(const GameSignal&) = delete;
    GameSignal& operator=(const GameSignal&) = delete;

    bool Ready() const { return started_ && view_; }
    void Arm()
    {
        ResetEvent(started_);
        view_[0] = '\0';
    }
    bool Wait(DWORD timeoutMs) const { return WaitForSingleObject(started_, timeoutMs) == WAIT_OBJECT_0; }
    std::string CommandLine() const { return std::string(view_, strnlen(view_, BENCH_GAME_COMMAND_LINE_SIZE)); }

private:
    HANDLE started_;
    HANDLE mapping_;
    char* view_;
};

// One start: About timed, back to the first page, Run timed, then closed.
std::optional<Figures> ActOnce(const Program& program, const std::string& workFolder, GameSignal& game,
                               std::string& error)
{
    const Started started(program, BENCH_GAME_PARAMETERS, workFolder);
    const HWND window = started.WaitForWindow(program, error);
    if (!window) {
        return std::nullopt;
    }
    const HWND label = ControlOf(window, IdLbAbout);
    const HWND run = ControlOf(window, IdSpeedButton1);
    if (!label || !run) {
        error = "the window lacks the Run button or the About label";
        return std::nullopt;
    }
    if (!WaitFor([&] { return FullyShown(window) && Painted(window); }, ShowTimeoutMs)) {
        error = "the window did not become opaque and painted";
        return std::nullopt;
    }
    Sleep(ActionSettleMs);

    Figures figures;
    const double aboutStart = Now();
    PostMessageA(window, WM_SYSCHAR, 'a', 0x20000001);
    const auto aboutShown =
        WaitFor([&] { return IsWindowVisible(label) && Painted(window); }, ActionTimeoutMs);
    const std::string about = TextOf(label);
    if (!aboutShown || about.find("Memory: ") == std::string::npos) {
        error = "the About text did not show (\"" + about + "\")";
        return std::nullopt;
    }
    figures.values.emplace_back("About", *aboutShown - aboutStart);

    Sleep(ActionSettleMs);
    PostMessageA(window, WM_SYSCHAR, 'g', 0x20000001);
    if (!WaitFor([&] { return IsWindowVisible(run) && Painted(window); }, ActionTimeoutMs)) {
        error = "the first page did not come back";
        return std::nullopt;
    }
    Sleep(ActionSettleMs);
    game.Arm();
    const double runStart = Now();
    PostMessageA(run, BM_CLICK, 0, 0);
    if (!game.Wait(ActionTimeoutMs)) {
        error = "the game did not start";
        return std::nullopt;
    }
    figures.values.emplace_back("Run", Now() - runStart);
    if (ArgumentsOf(game.CommandLine()) != BENCH_GAME_PARAMETERS) {
        error = "the game got other parameters: " + game.CommandLine();
        return std::nullopt;
    }
    if (!started.Close(window)) {
        error = "the program did not close";
        return std::nullopt;
    }
    return figures;
}

// ---- Reporting ---------------------------------------------------------------

using Rounds = std::vector<std::vector<std::optional<Figures>>>;  // [program][round]

std::vector<std::optional<double>> FigureOf(const std::vector<std::optional<Figures>>& rounds,
                                            const std::string& figure)
{
    std::vector<std::optional<double>> values;
    for (const auto& round : rounds) {
        values.push_back(round ? round->Get(figure) : std::nullopt);
    }
    return values;
}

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
            if (!rounds[p][r]) {
                continue;
            }
            std::fprintf(csv, "%s,%zu", options.programs[p].name.c_str(), r + 1);
            for (const auto& figure : figures) {
                std::fprintf(csv, ",%.3f", rounds[p][r]->Get(figure).value_or(0));
            }
            std::fputc('\n', csv);
        }
    }
    std::fclose(csv);
}

const char* Unit(const std::string& figure) { return figure == "working-set" ? "KiB" : "ms"; }

void PrintFigures(const Options& options, const Rounds& rounds, const std::vector<std::string>& figures)
{
    std::printf("%-14s %-12s %8s %19s %8s %8s\n", "program", "figure", "median", "middle half", "min", "max");
    for (std::size_t p = 0; p < options.programs.size(); ++p) {
        for (const auto& figure : figures) {
            const std::vector<double> values = Present(FigureOf(rounds[p], figure));
            if (values.empty()) {
                continue;
            }
            const Spread spread = SpreadOf(values);
            const int decimals = figure == "working-set" ? 0 : 1;
            std::printf("%-14s %-12s %8.*f %8.*f - %-8.*f %8.*f %8.*f  %s\n", options.programs[p].name.c_str(),
                        figure.c_str(), decimals, spread.median, decimals, spread.lowerQuartile, decimals,
                        spread.upperQuartile, decimals, *std::min_element(values.begin(), values.end()),
                        decimals, *std::max_element(values.begin(), values.end()), Unit(figure));
        }
    }
}

// The paired ratios and, where a target is given, its verdict. False when a
// ratio could not be taken at all.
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
        if (ratios.empty()) {
            std::printf("%-12s %-16s not measured\n", c.figure.c_str(), name.c_str());
            measured = false;
            continue;
        }
        const Spread spread = SpreadOf(ratios);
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

// ---- Options -----------------------------------------------------------------

[[noreturn]] void Usage(const std::string& message)
{
    std::fprintf(stderr,
                 "measure: %s\n"
                 "usage: measure.exe start-up|actions [--rounds N] [--warmup N] [--settle MS] [--csv FILE]\n"
                 "                   [--game EXE] [--ratio FIGURE SUBJECT BASELINE [TARGET]]...\n"
                 "                   --program NAME EXE CLASS --program NAME EXE CLASS [...]\n",
                 message.c_str());
    std::exit(2);
}

bool IsNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0;
}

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
    const auto value = [&](int& i) -> const char* {
        if (i + 1 >= argc) {
            Usage(std::string(argv[i]) + " lacks its value");
        }
        return argv[++i];
    };
    const auto number = [&](int& i) {
        double n = 0;
        if (!IsNumber(value(i), n)) {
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

// ---- The rounds --------------------------------------------------------------

// Points the user's Documents folder at another folder while the object lives.
class DocumentsRelocation {
public:
    explicit DocumentsRelocation(const std::string& folder)
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                            &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD size = 0;
        if (RegQueryValueExA(key_, "Personal", nullptr, &oldType_, nullptr, &size) == ERROR_SUCCESS) {
            oldValue_.emplace(size);
            if (RegQueryValueExA(key_, "Personal", nullptr, &oldType_, oldValue_->data(), &size) !=
                ERROR_SUCCESS) {
                oldValue_.reset();
            }
        }
        RegSetValueExA(key_, "Personal", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
    }
    ~DocumentsRelocation()
    {
        if (!key_) {
            return;
        }
        if (oldValue_) {
            RegSetValueExA(key_, "Personal", 0, oldType_, oldValue_->data(), static_cast<DWORD>(oldValue_->size()));
        } else {
            RegDeleteValueA(key_, "Personal");
        }
        RegCloseKey(key_);
    }
    DocumentsRelocation(const DocumentsRelocation&) = delete;
    DocumentsRelocation& operator=(const DocumentsRelocation&) = delete;

private:
    static constexpr const char* Key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY key_ = nullptr;
    std::optional<std::vector<BYTE>> oldValue_;
    DWORD oldType_ = REG_EXPAND_SZ;
};

volatile LONG Interrupted = 0;

BOOL WINAPI OnConsoleControl(DWORD)
{
    // Finish the current start, then put the Documents folder back.
    InterlockedExchange(&Interrupted, 1);
    return TRUE;
}

// Every round starts each program once, the order turned by one each round.
template <typename Once>
Rounds RunRounds(const Options& options, Once once)
{
    const std::size_t n = options.programs.size();
    Rounds rounds(n);
    std::string error;
    for (int i = 0; i < options.warmup && !Interrupted; ++i) {
        for (std::size_t p = 0; p < n; ++p) {
            if (!once(options.programs[p], error)) {
                std::fprintf(stderr, "measure: warm-up of %s failed: %s\n", options.programs[p].name.c_str(),
                             error.c_str());
            }
        }
    }
    for (int i = 0; i < options.rounds && !Interrupted; ++i) {
        for (auto& program : rounds) {
            program.emplace_back();
        }
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t p = (static_cast<std::size_t>(i) + j) % n;
            rounds[p].back() = once(options.programs[p], error);
            if (!rounds[p].back()) {
                std::fprintf(stderr, "measure: round %d of %s failed: %s\n", i + 1,
                             options.programs[p].name.c_str(), error.c_str());
            }
        }
    }
    return rounds;
}

int Failures(const Rounds& rounds)
{
    int failures = 0;
    for (const auto& program : rounds) {
        failures += static_cast<int>(std::count(program.begin(), program.end(), std::nullopt));
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    for (const Program& p : options.programs) {
        if (GetFileAttributesA(p.exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "measure: %s not found\n", p.exe.c_str());
            return 2;
        }
    }

    char tempBase[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, tempBase);
    const fs::path root = fs::path(tempBase) / ("tarvelo-bench-" + std::to_string(GetCurrentProcessId()));
    const fs::path work = root / "Work";
    const fs::path documents = root / "Documents";
    const fs::path configFolder = documents / "My Games" / "Unreal Tournament 3 Demo" / "UTGame" / "Config";
    const fs::path config = configFolder / "UTEngine.ini";
    std::error_code fsError;
    fs::create_directories(work, fsError);
    fs::create_directories(configFolder, fsError);
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
    // Under Wine the desktop process ends with the last window and starts
    // again with the next program's first one: a hidden window of our own
    // keeps it up, so that each start measures the program, not the desktop.
    const HWND keepDesktop = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                             GetModuleHandleA(nullptr), nullptr);

    Rounds rounds;
    std::vector<std::string> figures;
    int configChanged = 0;
    const double began = Now();
    {
        const DocumentsRelocation relocation(documents.string());
        if (options.mode == Mode::StartUp) {
            figures = {"start-up", "shown", "working-set"};
            rounds = RunRounds(options, [&](const Program& program, std::string& error) {
                return StartOnce(program, work.string(), options.settleMs, error);
            });
        } else {
            figures = {"About", "Run"};
            fs::copy_file(options.game, work / "UT3Demo.exe", fs::copy_options::overwrite_existing, fsError);
            const std::string configBytes = EngineConfigFixture();
            std::ofstream(config, std::ios::binary) << configBytes;
            GameSignal game;
            if (fsError || !game.Ready()) {
                std::fprintf(stderr, "measure: cannot set up the game\n");
                return 2;
            }
            rounds = RunRounds(options, [&](const Program& program, std::string& error) {
                auto result = ActOnce(program, work.string(), game, error);
                // Each close puts the configuration back; one that did not is
                // reset, so that the next start finds it as a user would.
                if (ReadAll(config) != configBytes || fs::exists(configFolder / "UTEngine.ini.bak")) {
                    ++configChanged;
                    std::ofstream(config, std::ios::binary) << configBytes;
                    fs::remove(configFolder / "UTEngine.ini.bak", fsError);
                }
                return result;
            });
        }
    }
    fs::remove_all(root, fsError);
    if (keepDesktop) {
        DestroyWindow(keepDesktop);
    }

    WriteCsv(options, rounds, figures);
    const std::size_t done = rounds.empty() ? 0 : rounds.front().size();
    std::printf("%zu rounds of %zu programs in %.0f s, the order turned by one each round, after %d warm-up "
                "round(s)\n\n",
                done, options.programs.size(), (Now() - began) / 1000.0, options.warmup);
    PrintFigures(options, rounds, figures);
    const bool measured = PrintComparisons(options, rounds);
    const int failures = Failures(rounds);
    if (failures + configChanged > 0) {
        std::printf("\nfailed starts: %d; closes that left the configuration changed: %d\n", failures,
                    configChanged);
    }
    return measured && failures + configChanged == 0 ? 0 : 1;
}
