// Measures how fast a window program starts and how much memory it holds once
// shown, against a baseline program, the two started in turn; or, with
// --actions, how fast it runs the game and shows the About text.
//
//   measure.exe [options] --subject NAME EXE CLASS --baseline NAME EXE CLASS
//     --actions             measure Run and About instead of start-up
//     --runs N              timed starts of each program (20)
//     --warmup N            untimed starts of each first, so that neither pays
//                           for a cold file cache alone (1)
//     --settle MS           wait after the window shows before reading the
//                           working set (500)
//     --startup-target X    highest start-up ratio subject/baseline (1.25)
//     --memory-target X     highest working-set ratio subject/baseline (1.2)
//     --csv FILE            every timed start as one line
//   with --actions:
//     --game EXE            the fake game, copied into the working folder
//     --run-target X        highest Run ratio subject/baseline (1.1)
//     --about-target X      highest About ratio subject/baseline (1.1)
//
// Start-up is the time from just before CreateProcess to the moment a
// visible top-level window of class CLASS belongs to the new process,
// polled every millisecond. Each instance then gets WM_CLOSE (and is
// terminated if it has not ended within 5 s). The programs run in an empty
// temporary working folder, with the Documents folder pointed at an empty
// temporary folder, so that nothing a user keeps there is touched.
//
// With --actions each round starts each program once, waits until its
// window is shown and, where it fades in, fully opaque, and then times two
// things a user does, each from the moment the input is posted:
//   About: Alt+A (WM_SYSCHAR) until the About label (id BENCH_ABOUT_LABEL_ID)
//     is visible and painted, and so is every window it sits in (no update
//     region left in any of them): the text with the page around it;
//   Run: a click (BM_CLICK) on the Run button (id BENCH_RUN_BUTTON_ID) until
//     the fake game has started and signalled its event.
// Both programs get the Run's parameters on their command line (the
// baseline starts the game with them; Tarvelo reads no command line), and
// the game's command line is checked to carry them. The Documents folder
// holds a game configuration, so that Tarvelo's Run backs it up and patches
// it as at a user's; it is checked to be back as it was after each close.

#include <windows.h>

#include <psapi.h>

#include "bench_names.h"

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

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string name;
    std::string exe;
    std::string windowClass;
};

struct Options {
    Program subject;
    Program baseline;
    int runs = 20;
    int warmup = 1;
    DWORD settleMs = 500;
    double startupTarget = 1.25;
    double memoryTarget = 1.2;
    std::string csv;
    bool actions = false;
    std::string game;
    double runTarget = 1.1;
    double aboutTarget = 1.1;
};

struct Sample {
    double startupMs = 0;
    SIZE_T workingSet = 0;
    bool closedCleanly = false;
};

constexpr DWORD ShowTimeoutMs = 15000;
constexpr DWORD CloseTimeoutMs = 5000;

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

// One start: the window shown, the memory read, the program closed.
std::optional<Sample> StartOnce(const Program& program, const std::string& workFolder,
                                DWORD settleMs, std::string& error)
{
    std::string commandLine = "\"" + program.exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};

    const double start = Now();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workFolder.c_str(), &startup, &process)) {
        error = "CreateProcess failed with error " + std::to_string(GetLastError());
        return std::nullopt;
    }
    HWND window = nullptr;
    double shown = 0;
    for (;;) {
        window = VisibleWindowOf(process.dwProcessId, program.windowClass.c_str());
        if (window) {
            shown = Now();
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            error = "the program ended before its window showed";
            break;
        }
        if (Now() - start > ShowTimeoutMs) {
            error = "no visible window of class " + program.windowClass + " within " +
                    std::to_string(ShowTimeoutMs / 1000) + " s";
            break;
        }
        Sleep(1);
    }

    Sample sample;
    if (window) {
        sample.startupMs = shown - start;
        Sleep(settleMs);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
            sample.workingSet = memory.WorkingSetSize;
        }
        PostMessageA(window, WM_CLOSE, 0, 0);
        sample.closedCleanly = WaitForSingleObject(process.hProcess, CloseTimeoutMs) == WAIT_OBJECT_0;
    }
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, CloseTimeoutMs);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!window) {
        return std::nullopt;
    }
    return sample;
}

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values)
{
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// One figure of every sample of a program, as a spread.
template <typename S, typename Figure>
Spread SpreadOf(const std::vector<S>& samples, Figure figure)
{
    std::vector<double> values;
    for (const S& s : samples) {
        values.push_back(figure(s));
    }
    return SpreadOf(std::move(values));
}

// Every sample as one line "program,run,<figures>" under the header; the
// figures come from line(file, sample).
template <typename S, typename Line>
void WriteCsv(const std::string& path, const char* header, const std::string names[2],
              const std::vector<S> samples[2], Line line)
{
    if (path.empty()) {
        return;
    }
    FILE* csv = std::fopen(path.c_str(), "w");
    if (!csv) {
        std::fprintf(stderr, "measure: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(csv, "program,run,%s\n", header);
    for (int k = 0; k < 2; ++k) {
        for (std::size_t i = 0; i < samples[k].size(); ++i) {
            std::fprintf(csv, "%s,%zu,", names[k].c_str(), i + 1);
            line(csv, samples[k][i]);
            std::fputc('\n', csv);
        }
    }
    std::fclose(csv);
}

std::optional<ULONGLONG> FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Points the user's Documents folder at another folder while the object lives.
class DocumentsRelocation {
public:
    explicit DocumentsRelocation(const std::string& folder)
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, &key_, nullptr) != ERROR_SUCCESS) {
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
            RegSetValueExA(key_, "Personal", 0, oldType_, oldValue_->data(),
                           static_cast<DWORD>(oldValue_->size()));
        } else {
            RegDeleteValueA(key_, "Personal");
        }
        RegCloseKey(key_);
    }
    DocumentsRelocation(const DocumentsRelocation&) = delete;
    DocumentsRelocation& operator=(const DocumentsRelocation&) = delete;

private:
    static constexpr const char* Key =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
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

[[noreturn]] void Usage(const char* message)
{
    std::fprintf(stderr,
                 "measure: %s\nusage: measure.exe [--runs N] [--warmup N] [--settle MS] "
                 "[--startup-target X] [--memory-target X] [--csv FILE]\n"
                 "                   [--actions --game EXE [--run-target X] [--about-target X]]\n"
                 "                   --subject NAME EXE CLASS --baseline NAME EXE CLASS\n",
                 message);
    std::exit(2);
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    const auto number = [&](int& i) {
        if (i + 1 >= argc) {
            Usage("an option lacks its value");
        }
        char* end = nullptr;
        const double value = std::strtod(argv[++i], &end);
        if (*end != '\0' || value < 0) {
            Usage("an option's value is not a number");
        }
        return value;
    };
    const auto program = [&](int& i) {
        if (i + 3 >= argc) {
            Usage("a program needs NAME EXE CLASS");
        }
        Program p{argv[i + 1], argv[i + 2], argv[i + 3]};
        i += 3;
        return p;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs") {
            options.runs = static_cast<int>(number(i));
        } else if (arg == "--warmup") {
            options.warmup = static_cast<int>(number(i));
        } else if (arg == "--settle") {
            options.settleMs = static_cast<DWORD>(number(i));
        } else if (arg == "--startup-target") {
            options.startupTarget = number(i);
        } else if (arg == "--memory-target") {
            options.memoryTarget = number(i);
        } else if (arg == "--csv") {
            if (++i >= argc) {
                Usage("--csv lacks its file");
            }
            options.csv = argv[i];
        } else if (arg == "--actions") {
            options.actions = true;
        } else if (arg == "--game") {
            if (++i >= argc) {
                Usage("--game lacks its file");
            }
            options.game = argv[i];
        } else if (arg == "--run-target") {
            options.runTarget = number(i);
        } else if (arg == "--about-target") {
            options.aboutTarget = number(i);
        } else if (arg == "--subject") {
            options.subject = program(i);
        } else if (arg == "--baseline") {
            options.baseline = program(i);
        } else {
            Usage(("unknown argument " + arg).c_str());
        }
    }
    if (options.subject.exe.empty() || options.baseline.exe.empty()) {
        Usage("both --subject and --baseline are needed");
    }
    if (options.runs < 1) {
        Usage("--runs must be at least 1");
    }
    if (options.actions && options.game.empty()) {
        Usage("--actions needs --game");
    }
    return options;
}

double KiB(SIZE_T bytes) { return static_cast<double>(bytes) / 1024.0; }

const char* Verdict(bool met) { return met ? "MET" : "MISSED"; }

// ---- Run and About ----------------------------------------------------------

struct ActionSample {
    double aboutMs = 0;
    double runMs = 0;
};

constexpr DWORD ActionTimeoutMs = 10000;
constexpr DWORD ActionSettleMs = 200;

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

// Visible, and neither the window nor any window it sits in waits to be painted.
bool ShownAndPainted(HWND window)
{
    if (!IsWindowVisible(window)) {
        return false;
    }
    for (HWND w = window; w; w = GetAncestor(w, GA_PARENT)) {
        if (w == GetDesktopWindow()) {
            break;
        }
        if (GetUpdateRect(w, nullptr, FALSE)) {
            return false;
        }
    }
    return true;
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
std::optional<ActionSample> ActOnce(const Program& program, const std::string& workFolder,
                                    GameSignal& game, std::string& error)
{
    std::string commandLine = "\"" + program.exe + "\" " BENCH_GAME_PARAMETERS;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workFolder.c_str(), &startup, &process)) {
        error = "CreateProcess failed with error " + std::to_string(GetLastError());
        return std::nullopt;
    }
    std::optional<ActionSample> result;
    HWND window = nullptr;
    const auto shown = WaitFor(
        [&] { return (window = VisibleWindowOf(process.dwProcessId, program.windowClass.c_str())) != nullptr; },
        ShowTimeoutMs);
    HWND label = window ? ControlOf(window, BENCH_ABOUT_LABEL_ID) : nullptr;
    HWND run = window ? ControlOf(window, BENCH_RUN_BUTTON_ID) : nullptr;
    if (!shown || !label || !run) {
        error = !shown ? "no visible window" : "the window lacks the Run button or the About label";
    } else if (!WaitFor([&] { return FullyShown(window); }, ShowTimeoutMs)) {
        error = "the window did not become opaque";
    } else {
        ActionSample sample;
        Sleep(ActionSettleMs);
        const double aboutStart = Now();
        PostMessageA(window, WM_SYSCHAR, 'a', 0x20000001);
        const auto aboutShown = WaitFor(
            [&] { return ShownAndPainted(label); }, ActionTimeoutMs);
        const std::string about = TextOf(label);
        if (!aboutShown || about.find("Memory: ") == std::string::npos) {
            error = "the About text did not show (\"" + about + "\")";
        } else {
            sample.aboutMs = *aboutShown - aboutStart;
            Sleep(ActionSettleMs);
            PostMessageA(window, WM_SYSCHAR, 'g', 0x20000001);
            Sleep(ActionSettleMs);
            game.Arm();
            const double runStart = Now();
            PostMessageA(run, BM_CLICK, 0, 0);
            if (!game.Wait(ActionTimeoutMs)) {
                error = "the game did not start";
            } else {
                sample.runMs = Now() - runStart;
                if (ArgumentsOf(game.CommandLine()) != BENCH_GAME_PARAMETERS) {
                    error = "the game got other parameters: " + game.CommandLine();
                } else {
                    result = sample;
                }
            }
        }
    }
    if (window) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, CloseTimeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, CloseTimeoutMs);
        if (result) {
            error = "the program did not close";
            result.reset();
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

int MeasureActions(const Options& options, const Program* const programs[2], const fs::path& work,
                   const fs::path& documents)
{
    std::error_code fsError;
    fs::copy_file(options.game, work / "UT3Demo.exe", fs::copy_options::overwrite_existing, fsError);
    if (fsError) {
        std::fprintf(stderr, "measure: cannot copy %s: %s\n", options.game.c_str(), fsError.message().c_str());
        return 2;
    }
    const fs::path configFolder = documents / "My Games" / "Unreal Tournament 3 Demo" / "UTGame" / "Config";
    const fs::path config = configFolder / "UTEngine.ini";
    const std::string configBytes = EngineConfigFixture();
    fs::create_directories(configFolder, fsError);
    std::ofstream(config, std::ios::binary) << configBytes;

    GameSignal game;
    if (!game.Ready()) {
        std::fprintf(stderr, "measure: cannot make the game's event and mapping\n");
        return 2;
    }
    std::vector<ActionSample> samples[2];
    int failures[2] = {0, 0};
    int configChanged = 0;
    std::string error;
    for (int i = 0; i < options.warmup && !Interrupted; ++i) {
        for (int k = 0; k < 2; ++k) {
            if (!ActOnce(*programs[k], work.string(), game, error)) {
                std::fprintf(stderr, "measure: warm-up of %s failed: %s\n", programs[k]->name.c_str(),
                             error.c_str());
            }
        }
    }
    for (int i = 0; i < options.runs && !Interrupted; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int k = (i % 2 == 0) ? j : 1 - j;
            if (auto sample = ActOnce(*programs[k], work.string(), game, error)) {
                samples[k].push_back(*sample);
            } else {
                ++failures[k];
                std::fprintf(stderr, "measure: round %d of %s failed: %s\n", i + 1,
                             programs[k]->name.c_str(), error.c_str());
            }
            if (ReadAll(config) != configBytes || fs::exists(configFolder / "UTEngine.ini.bak")) {
                ++configChanged;
                std::ofstream(config, std::ios::binary) << configBytes;
                fs::remove(configFolder / "UTEngine.ini.bak", fsError);
            }
        }
    }

    const std::string names[2] = {programs[0]->name, programs[1]->name};
    WriteCsv(options.csv, "about_ms,run_ms", names, samples, [](FILE* csv, const ActionSample& s) {
        std::fprintf(csv, "%.3f,%.3f", s.aboutMs, s.runMs);
    });
    Spread about[2];
    Spread run[2];
    for (int k = 0; k < 2; ++k) {
        about[k] = SpreadOf(samples[k], [](const ActionSample& s) { return s.aboutMs; });
        run[k] = SpreadOf(samples[k], [](const ActionSample& s) { return s.runMs; });
    }
    std::printf("%d rounds, each program started once per round, interleaved, after %d warm-up round(s);\n"
                "About = Alt+A to the About text and the windows around it painted;\n"
                "Run = click on Run to the game's process running.\n\n",
                options.runs, options.warmup);
    std::printf("%-14s %26s   %26s\n", "", "About page (ms)", "Run click (ms)");
    std::printf("%-14s %8s %8s %8s   %8s %8s %8s\n", "program", "median", "min", "max", "median", "min", "max");
    for (int k = 0; k < 2; ++k) {
        std::printf("%-14s %8.1f %8.1f %8.1f   %8.1f %8.1f %8.1f\n", programs[k]->name.c_str(),
                    about[k].median, about[k].min, about[k].max, run[k].median, run[k].min, run[k].max);
    }
    const bool measured = !samples[0].empty() && !samples[1].empty();
    const double aboutRatio = measured ? about[0].median / about[1].median : 0;
    const double runRatio = measured ? run[0].median / run[1].median : 0;
    std::printf("\nratio %s/%s (medians): About %.2f, Run %.2f\n\n", options.subject.name.c_str(),
                options.baseline.name.c_str(), aboutRatio, runRatio);
    if (failures[0] + failures[1] + configChanged > 0) {
        std::printf("failed rounds: %s %d, %s %d; rounds that left the configuration changed: %d\n\n",
                    options.subject.name.c_str(), failures[0], options.baseline.name.c_str(), failures[1],
                    configChanged);
    }
    if (!measured) {
        std::printf("TARGET Run          : not measured\nTARGET About page   : not measured\n");
        return 1;
    }
    std::printf("TARGET Run          : %.2f x %s (at most %.2f x)  %s\n", runRatio,
                options.baseline.name.c_str(), options.runTarget, Verdict(runRatio <= options.runTarget));
    std::printf("TARGET About page   : %.2f x %s (at most %.2f x)  %s\n", aboutRatio,
                options.baseline.name.c_str(), options.aboutTarget, Verdict(aboutRatio <= options.aboutTarget));
    return failures[0] + failures[1] + configChanged > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    const Program* programs[2] = {&options.subject, &options.baseline};
    for (const Program* p : programs) {
        if (!FileSize(p->exe)) {
            std::fprintf(stderr, "measure: %s not found\n", p->exe.c_str());
            return 2;
        }
    }

    char tempBase[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, tempBase);
    const fs::path root = fs::path(tempBase) / ("tarvelo-bench-" + std::to_string(GetCurrentProcessId()));
    const fs::path work = root / "Work";
    const fs::path documents = root / "Documents";
    std::error_code fsError;
    fs::create_directories(work, fsError);
    fs::create_directories(documents, fsError);
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
    // Under Wine the desktop process ends with the last window and starts
    // again with the next program's first one: a hidden window of our own
    // keeps it up, so that each start measures the program, not the desktop.
    const HWND keepDesktop = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                             GetModuleHandleA(nullptr), nullptr);

    if (options.actions) {
        int status = 0;
        {
            DocumentsRelocation relocation(documents.string());
            status = MeasureActions(options, programs, work, documents);
        }
        fs::remove_all(root, fsError);
        if (keepDesktop) {
            DestroyWindow(keepDesktop);
        }
        return status;
    }

    std::vector<Sample> samples[2];
    int failures[2] = {0, 0};
    {
        DocumentsRelocation relocation(documents.string());
        std::string error;
        for (int i = 0; i < options.warmup && !Interrupted; ++i) {
            for (int k = 0; k < 2; ++k) {
                if (!StartOnce(*programs[k], work.string(), 0, error)) {
                    std::fprintf(stderr, "measure: warm-up start of %s failed: %s\n",
                                 programs[k]->name.c_str(), error.c_str());
                }
            }
        }
        // Interleaved, and the order swapped every round, so that neither
        // program always follows the other's exit.
        for (int i = 0; i < options.runs && !Interrupted; ++i) {
            for (int j = 0; j < 2; ++j) {
                const int k = (i % 2 == 0) ? j : 1 - j;
                if (auto sample = StartOnce(*programs[k], work.string(), options.settleMs, error)) {
                    samples[k].push_back(*sample);
                } else {
                    ++failures[k];
                    std::fprintf(stderr, "measure: start %d of %s failed: %s\n", i + 1,
                                 programs[k]->name.c_str(), error.c_str());
                }
            }
        }
    }
    fs::remove_all(root, fsError);
    if (keepDesktop) {
        DestroyWindow(keepDesktop);
    }

    const std::string names[2] = {programs[0]->name, programs[1]->name};
    WriteCsv(options.csv, "startup_ms,working_set_bytes,closed_cleanly", names, samples,
             [](FILE* csv, const Sample& s) {
                 std::fprintf(csv, "%.3f,%llu,%d", s.startupMs, static_cast<unsigned long long>(s.workingSet),
                              s.closedCleanly ? 1 : 0);
             });
    Spread startup[2];
    Spread workingSet[2];
    for (int k = 0; k < 2; ++k) {
        startup[k] = SpreadOf(samples[k], [](const Sample& s) { return s.startupMs; });
        workingSet[k] = SpreadOf(samples[k], [](const Sample& s) { return KiB(s.workingSet); });
    }

    std::printf("%d timed starts of each program, interleaved, after %d warm-up start(s) each;\n"
                "start-up = CreateProcess to a visible main window; memory read %lu ms after it showed.\n\n",
                options.runs, options.warmup, static_cast<unsigned long>(options.settleMs));
    std::printf("%-14s %26s   %26s   %9s\n", "", "start-up (ms)", "working set (KiB)", "exe");
    std::printf("%-14s %8s %8s %8s   %8s %8s %8s   %9s\n", "program", "median", "min", "max", "median",
                "min", "max", "(KiB)");
    for (int k = 0; k < 2; ++k) {
        std::printf("%-14s %8.1f %8.1f %8.1f   %8.0f %8.0f %8.0f   %9.1f\n",
                    programs[k]->name.c_str(), startup[k].median, startup[k].min, startup[k].max,
                    workingSet[k].median, workingSet[k].min, workingSet[k].max,
                    static_cast<double>(*FileSize(programs[k]->exe)) / 1024.0);
    }

    const bool measured = !samples[0].empty() && !samples[1].empty();
    const double startupRatio = measured ? startup[0].median / startup[1].median : 0;
    const double memoryRatio = measured ? workingSet[0].median / workingSet[1].median : 0;
    const std::string ratioName = options.subject.name + "/" + options.baseline.name;
    std::printf("\nratio %s (medians): start-up %.2f, working set %.2f\n\n", ratioName.c_str(),
                startupRatio, memoryRatio);

    int unclean = 0;
    for (int k = 0; k < 2; ++k) {
        for (const Sample& s : samples[k]) {
            unclean += s.closedCleanly ? 0 : 1;
        }
    }
    if (failures[0] + failures[1] + unclean > 0) {
        std::printf("failed starts: %s %d, %s %d; instances that had to be terminated: %d\n\n",
                    options.subject.name.c_str(), failures[0], options.baseline.name.c_str(),
                    failures[1], unclean);
    }
    if (!measured) {
        std::printf("TARGET start-up     : not measured\nTARGET working set  : not measured\n");
        return 1;
    }
    std::printf("TARGET start-up     : %.2f x %s (at most %.2f x)  %s\n", startupRatio,
                options.baseline.name.c_str(), options.startupTarget,
                Verdict(startupRatio <= options.startupTarget));
    std::printf("TARGET working set  : %.2f x %s (at most %.2f x)  %s\n", memoryRatio,
                options.baseline.name.c_str(), options.memoryTarget,
                Verdict(memoryRatio <= options.memoryTarget));
    return failures[0] + failures[1] > 0 ? 1 : 0;
}
