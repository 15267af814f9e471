/*
 * Takes the figures of one program start, either start-up time and working set or the time of the
 * About page and of a Run. Each measurement owns a Started object, so an early return on failure
 * still ends the process and closes its handles. The action timings follow one pattern: arm an
 * event, read the clock, post the input, wait for the event. The two signal classes own those
 * events, and the game's signal also carries, in shared memory, the command line that is checked
 * after the Run. Both must be Ready before they are armed.
 */
#include "measurements.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <psapi.h>

#include "app/control_ids.h"
#include "bench_names.h"
#include "started_program.h"
#include "win32/input_idle_signal.h"

namespace {

constexpr DWORD ActionTimeoutMs = 10000;
constexpr DWORD ActionSettleMs = 200;
// The About page's figure is the middle one of this many visits in one start.
constexpr int AboutVisits = 3;

// What follows the program on a command line, quoted or not.
std::string ArgumentsOf(const std::string& commandLine)
{
    // For "C:\a b\g.exe" -x 1 with the path in quotes, the search resumes after the closing quote
    // and yields -x 1. Without quotes the program ends at the first blank. A missing closing
    // quote, or nothing after the program, yields an empty string.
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

// None of these windows has anything left to paint.
bool AllPainted(std::initializer_list<HWND> windows)
{
    for (const HWND window : windows) {
        // A null rectangle and FALSE make this a mere question: nothing is painted or erased by
        // asking.
        if (GetUpdateRect(window, nullptr, FALSE)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<double> Figures::Get(const std::string& figure) const
{
    for (const auto& [name, value] : values) {
        if (name == figure) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<Figures> StartOnce(const Program& program, const std::string& workFolder, DWORD settleMs,
                                 std::string& error)
{
    // The clock is read before Started is constructed, so that creating the process counts towards
    // the start-up.
    const double start = Now();
    const Started started(program, "", workFolder);
    const HWND window = started.WaitUntilIdle(program, error);
    const double idle = Now();
    if (!window) {
        return std::nullopt;
    }
    // The idle time is already taken, so the settle time affects the working set but not the
    // start-up figure.
    Sleep(settleMs);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(started.Process(), &memory, sizeof memory);
    Figures figures;
    figures.values = {{"start-up", idle - start},
                      {"working-set", static_cast<double>(memory.WorkingSetSize) / 1024.0}};
    if (!started.Close(window)) {
        error = "the program did not close";
        return std::nullopt;
    }
    return figures;
}

// The event resets itself when a Wait succeeds, so one signal satisfies one Wait. The mapping is
// backed by the paging file, not by a file on disk. view_ is built from mapping_, which relies on
// mapping_ being declared before it.
GameSignal::GameSignal()
    : started_(CreateEventA(nullptr, FALSE, FALSE, BENCH_GAME_STARTED_EVENT)),
      mapping_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, BENCH_GAME_COMMAND_LINE_SIZE,
                                  BENCH_GAME_COMMAND_LINE_MAPPING)),
      view_(mapping_ ? static_cast<char*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0)) : nullptr)
{
}

GameSignal::~GameSignal()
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

// Drops a signal and a command line left from an earlier Run. It writes through view_, so Ready()
// must have been true.
void GameSignal::Arm()
{
    ResetEvent(started_);
    view_[0] = '\0';
}

bool GameSignal::Wait(DWORD timeoutMs) const { return WaitForSingleObject(started_, timeoutMs) == WAIT_OBJECT_0; }

std::string GameSignal::CommandLine() const
{
    // The length is bounded by the size of the mapping, so text without a terminator does not lead
    // the read past its end.
    return std::string(view_, strnlen(view_, BENCH_GAME_COMMAND_LINE_SIZE));
}

// Unlike the game's event this one is reset by hand: it stays set after a successful Wait until
// Arm clears it, so each input needs its own Arm.
InputIdle::InputIdle() : event_(CreateEventW(nullptr, TRUE, FALSE, TARVELO_INPUT_IDLE_EVENT)) {}

InputIdle::~InputIdle()
{
    if (event_) {
        CloseHandle(event_);
    }
}

void InputIdle::Arm() const { ResetEvent(event_); }

bool InputIdle::Wait(DWORD timeoutMs) const { return WaitForSingleObject(event_, timeoutMs) == WAIT_OBJECT_0; }

std::optional<Figures> ActOnce(const Program& program, const std::string& workFolder, const InputIdle& idle,
                               GameSignal& game, std::string& error)
{
    const Started started(program, BENCH_GAME_PARAMETERS, workFolder);
    const HWND window = started.WaitUntilIdle(program, error);
    if (!window) {
        return std::nullopt;
    }
    const HWND tabs = ControlOf(window, IdTabbedNotebook1);
    constexpr int AboutPageIndex = 3;
    const HWND aboutPage = ControlOf(window, IdPage0 + AboutPageIndex);
    const HWND label = ControlOf(window, IdLbAbout);
    const HWND run = ControlOf(window, IdSpeedButton1);
    if (!tabs || !aboutPage || !label || !run) {
        error = "the window lacks the tab row, the About page, its label or the Run button";
        return std::nullopt;
    }
    if (!WaitFor([&] { return FullyShown(window) && Painted(window); }, ShowTimeoutMs)) {
        error = "the window did not become opaque and painted";
        return std::nullopt;
    }

    // The About page ends when the program's loop has nothing left to do
    // after the key: every message handled, every window painted. The
    // program says so itself, and nothing is asked of it meanwhile: looking
    // at its windows from here took the very CPUs it needs, several Wine
    // server requests a look. What it shows is checked afterwards. Every
    // visit builds the text anew; the figure is the middle one of three, as
    // one visit strayed by a tenth either way from round to round.
    const auto backToFirstPage = [&] {
        Sleep(ActionSettleMs);
        // Arming belongs between the pause and the key. Earlier, leftover work of the program
        // could set the event again; after the key, the reset could wipe out the very signal that
        // is awaited.
        idle.Arm();
        // The lParam holds a repeat count of 1 and the Alt bit, as a real Alt+G would.
        PostMessageA(window, WM_SYSCHAR, 'g', 0x20000001);
        if (!idle.Wait(ActionTimeoutMs) || !IsWindowVisible(run) || !Painted(window)) {
            error = "the first page did not come back";
            return false;
        }
        return true;
    };
    double visits[AboutVisits] = {};
    for (int i = 0; i < AboutVisits; ++i) {
        // The first visit leaves from the page shown at start-up; the later ones must go back
        // first, or the key would not switch pages.
        if (i > 0 && !backToFirstPage()) {
            return std::nullopt;
        }
        Sleep(ActionSettleMs);
        idle.Arm();
        const double aboutStart = Now();
        PostMessageA(window, WM_SYSCHAR, 'a', 0x20000001);
        const bool aboutDone = idle.Wait(ActionTimeoutMs);
        // The time is taken before the result is looked at, so the checks below cost the figure
        // nothing.
        visits[i] = Now() - aboutStart;
        if (!aboutDone) {
            error = "the program did not finish the About page in time";
            return std::nullopt;
        }
        if (!IsWindowVisible(label) || !AllPainted({window, tabs, aboutPage, label})) {
            error = "the program waited for input with the About page not shown and painted";
            return std::nullopt;
        }
        const std::string about = TextOf(label, ActionTimeoutMs);
        if (about.find("Memory: ") == std::string::npos) {
            error = "the About text did not show (\"" + about + "\")";
            return std::nullopt;
        }
    }
    // After sorting, index 3 / 2 = 1 is the middle: visits of 12, 10 and 15 ms give 12.
    std::sort(std::begin(visits), std::end(visits));
    Figures figures;
    figures.values.emplace_back("About", visits[AboutVisits / 2]);

    if (!backToFirstPage()) {
        return std::nullopt;
    }
    Sleep(ActionSettleMs);
    game.Arm();
    const double runStart = Now();
    // Posted rather than sent, so this thread goes straight on to wait for the game instead of
    // waiting for the click to be handled.
    PostMessageA(run, BM_CLICK, 0, 0);
    if (!game.Wait(ActionTimeoutMs)) {
        error = "the game did not start";
        return std::nullopt;
    }
    figures.values.emplace_back("Run", Now() - runStart);
    // Only the parameters are compared, as the path of the game in front of them may be written in
    // different ways.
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

std::string EngineConfigFixture()
{
    std::string text = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nMinSmoothedFrameRate=22\r\n"
                       "MaxSmoothedFrameRate=62\r\n\r\n";
    // The size is tested between sections, so the text ends with a whole section, somewhat past 24
    // KiB. Values run on across sections: section 2 starts at Value 24.
    for (int section = 0; text.size() < 24 * 1024; ++section) {
        text += "[Engine.Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 12; ++key) {
            text += "Setting" + std::to_string(key) + "=Value " + std::to_string(section * 12 + key) + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> ReadAll(const std::filesystem::path& file)
{
    // Binary mode keeps the \r\n line ends as they are in the file. An empty file gives an empty
    // string, while one that cannot be opened gives nothing.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
