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
//     --folder DIR          where the working and the Documents folders are
//                           made (the temporary folder)
//     --ratio FIGURE SUBJECT BASELINE [TARGET]
//                           print the paired ratio SUBJECT/BASELINE of FIGURE
//                           (start-up, working-set; About, Run), and judge it
//                           against TARGET when one is given
//
// Start-up: from just before CreateProcess until the program's thread first
// waits for input with nothing left to do (WaitForInputIdle): its window
// made, shown, and it and every window in it painted, the tab row included.
// The system signals that moment, so the program is not looked at while it
// starts; the window is checked to be visible and painted afterwards. The
// working set is read once the window has stood for the settle time; then
// the window gets WM_CLOSE (and the process is terminated if it has not ended
// within 5 s).
//
// Actions: each program is started once per round and waited for until its
// window is painted and, where it fades in, fully opaque; then two things a
// user does are timed, each from the moment the input is posted:
//   About: Alt+A (WM_SYSCHAR) until the program's message loop first finds
//     nothing left to do after it, every window painted: the loop sets an
//     event for it (win32/input_idle_signal.h, in Tarvelo and in every
//     program of the benchmark alike), so the program is not looked at while
//     it works; the About label is checked to be shown, and it, the page,
//     the tab row and the window painted, afterwards. Three visits, Alt+G
//     back to the first page between them; the figure is the middle one;
//   Run: Alt+G back to the first page, then a click (BM_CLICK) on the Run
//     button until the fake game has started and signalled its event.
// Both programs get the Run's parameters on their command line (the bare
// program starts the game with them; Tarvelo reads no command line), and
// the game's command line is checked to carry them. The Documents folder
// holds a game configuration, so that each Run backs it up and patches it as
// at a user's; it is checked to be back as it was after each close.
//
// Every start begins after the previous program's process has ended and a
// short pause, and no timed start follows a start of the same program (an
// untimed start of another comes between where the order would). The order of the programs changes from round to round so that
// each comes before every other as often as after it, and takes every place
// equally often over 2 x the number of programs rounds. A ratio
// is taken in each round between the two programs' figures of that round
// (the machine's load changes more between rounds than within one); the
// median of those paired ratios, their middle half and the median's 95 %
// confidence interval are printed. A target is MET when that whole interval
// is at or below it, MISSED when the whole interval is above it, and
// UNDECIDED otherwise (see statistics.h).
//
// The programs run in an empty temporary working folder, with the Documents
// folder pointed at a temporary folder, so that nothing a user keeps there
// is touched.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "measure_options.h"
#include "measurements.h"
#include "report.h"
#include "started_program.h"
#include "core/game.h"
#include "statistics.h"

namespace {

namespace fs = std::filesystem;

// Lets the last program's end (its windows leaving the X server, its process
// the Wine server) be over before the next start, whichever program it was.
constexpr DWORD StartPauseMs = 100;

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

// Every round starts each program once. No timed start follows a start of
// the same program: in a same-code comparison the start that did read some
// 8 % slower than its partner in the round, which the order's balance turned
// into two clusters of ratios and a median between them. Where the order puts
// a program after itself, at a round's start, an untimed start of another
// comes between.
template <typename Once>
Rounds RunRounds(const Options& options, Once once)
{
    const std::size_t n = options.programs.size();
    Rounds rounds(n);
    std::string error;
    std::size_t last = n;
    const auto startAfterAnother = [&](std::size_t p) {
        if (p == last) {
            Sleep(StartPauseMs);
            std::string spaceError;
            once(options.programs[(p + 1) % n], spaceError);
        }
        last = p;
        Sleep(StartPauseMs);
    };
    for (int i = 0; i < options.warmup && !Interrupted; ++i) {
        for (std::size_t p = 0; p < n; ++p) {
            startAfterAnother(p);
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
            const std::size_t p = ProgramAt(i, j, n);
            startAfterAnother(p);
            rounds[p].back() = once(options.programs[p], error);
            if (!rounds[p].back()) {
                std::fprintf(stderr, "measure: round %d of %s failed: %s\n", i + 1,
                             options.programs[p].name.c_str(), error.c_str());
            }
        }
    }
    return rounds;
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
    const fs::path root = fs::path(options.folder.empty() ? std::string(tempBase) : options.folder) /
                          ("tarvelo-bench-" + std::to_string(GetCurrentProcessId()));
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
            figures = {"start-up", "working-set"};
            rounds = RunRounds(options, [&](const Program& program, std::string& error) {
                return StartOnce(program, work.string(), options.settleMs, error);
            });
        } else {
            figures = {"About", "Run"};
            fs::copy_file(options.game, work / "UT3Demo.exe", fs::copy_options::overwrite_existing, fsError);
            const std::string configBytes = EngineConfigFixture();
            std::ofstream(config, std::ios::binary) << configBytes;
            GameSignal game;
            const InputIdle idle;
            if (fsError || !game.Ready() || !idle.Ready()) {
                std::fprintf(stderr, "measure: cannot set up the game\n");
                return 2;
            }
            rounds = RunRounds(options, [&](const Program& program, std::string& error) {
                auto result = ActOnce(program, work.string(), idle, game, error);
                // Each close puts the configuration back; one that did not is
                // reset, so that the next start finds it as a user would.
                if (ReadAll(config) != configBytes || fs::exists(configFolder / EngineBackupName)) {
                    ++configChanged;
                    std::ofstream(config, std::ios::binary) << configBytes;
                    fs::remove(configFolder / EngineBackupName, fsError);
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
    std::printf("%zu rounds of %zu programs in %.0f s, the order changed each round, after %d warm-up "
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
