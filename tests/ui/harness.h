#pragma once
// Drives the real Tarvelo.exe from outside, as a user would: starts it in a
// folder of its own next to a fake explorer.exe (and, when wanted, a fake
// UT3Demo.exe in the working folder), with the Documents folder relocated to
// a temporary folder; finds its window and controls, reads their texts,
// positions and the opacity, presses buttons and keys, answers its modal
// boxes, and reads what the fakes were started with.
//
// Every wait polls against a deadline; nothing sleeps for a fixed long time.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/documents_folder.h"
#include "tests/support/fade_timing.h"
#include "tests/support/game_files.h"

namespace ui {

namespace fs = std::filesystem;
using Millis = std::chrono::milliseconds;
using namespace std::chrono_literals;

// How many times longer every wait below may take: TARVELO_UI_TIME_SCALE, a
// whole number, 1 unless set. A Tarvelo.exe that runs emulated needs about a
// minute to start.
int TimeScale();

// How long a step that should take a moment may take before the test fails.
inline const Millis StepTimeout = 5000ms * TimeScale();
// The fade-in's ticks eight times over: a loaded machine stretches them.
inline const Millis FadeTimeout = Millis(8 * testing::FadeInTicks * testing::FadeTickMs) * TimeScale();

// How long a test watches for something that must not happen.
inline constexpr Millis QuietPeriod = 1000ms;

// Polls done() every 10 ms until it is true or the timeout has passed.
bool WaitUntil(const std::function<bool()>& done, Millis timeout = StepTimeout);
// Polls condition() for the whole period; false as soon as it fails once.
bool HoldsFor(const std::function<bool()>& condition, Millis period = QuietPeriod);

// --- Files of the build and of a test ----------------------------------------

fs::path BuildFolder();       // the folder of ui_tests.exe, where Tarvelo.exe is built
fs::path ProductExe();        // the 32-bit Tarvelo.exe, in the build folder "win" beside it
fs::path FakesFolder();       // the fake game and the fake Explorer
fs::path ScreenshotFolder();  // BMP files, converted to PNG by scripts/test.sh

// Files and folders at any path, longer than MAX_PATH too.
std::optional<std::string> ReadBytes(const fs::path& file);
void WriteBytes(const fs::path& file, std::string_view bytes);  // makes the folders
void MakeFolders(const fs::path& folder);
std::vector<std::string> FileNamesIn(const fs::path& folder);  // sorted, UTF-8

// One start of a fake program, as it logged it.
struct Launch {
    std::string commandLine;       // GetCommandLineA, exactly
    std::string program;           // the command line's first argument, unquoted
    std::string parameters;        // what follows the first argument and one blank
    std::string currentDirectory;  // without a trailing backslash
};

// The records of a fake's log ("<name>.log" beside the fake), oldest first.
std::vector<Launch> ReadLaunches(const fs::path& log);

// --- Texts --------------------------------------------------------------------

std::string ToCp1252(std::wstring_view text);
std::wstring FromCp1252(std::string_view text);
std::string ToUtf8(std::wstring_view text);  // as the fakes log their command lines

// --- Windows of another process ----------------------------------------------

std::string ClassName(HWND window);
std::string WindowText(HWND window);  // WM_GETTEXT, as code page 1252
std::wstring WideWindowText(HWND window);  // WM_GETTEXT, as it is
void SetWindowTextCrossProcess(HWND window, std::string_view text);

// The descendant of parent with this control id (depth first), or null.
HWND FindControl(HWND parent, int id);
// The visible top-level window of the process with this class (and title,
// when given), or null.
HWND FindTopLevel(DWORD processId, const char* className, const char* title = nullptr);

// A window's rectangle in the client coordinates of another window.
RECT RectIn(HWND window, HWND reference);
SIZE ClientSize(HWND window);

// The whole-window opacity set with SetLayeredWindowAttributes, if any.
std::optional<int> Opacity(HWND window);

// Combo box items and selection, read with the W messages, which Wine
// marshals correctly between processes.
std::vector<std::string> ComboItems(HWND combo);
int ComboSelection(HWND combo);

// Every top-level window of the process, hidden ones included.
std::vector<HWND> TopLevelWindows(DWORD processId);

// The processor time a process has used so far, in user and kernel mode.
Millis ProcessorTime(HANDLE process);
// The processor time the wineserver of this Wine prefix has used so far (read
// from /proc through Wine's Z: drive): under Wine a busy wait shows there,
// not in the waiting process's own time. Nothing outside Wine.
std::optional<Millis> WineserverProcessorTime();

// Whether a process started from a file under folder still runs.
bool ProcessRunsUnder(const fs::path& folder);

// The window that has the keyboard focus in the thread that owns window.
HWND FocusedWindow(HWND window);

// --- Input --------------------------------------------------------------------

// Posts BM_CLICK: buttons and the speed buttons handle it like a click.
void Click(HWND button);
// Posts a left click at a point of the window's client area.
void ClickAt(HWND window, POINT client);
// The rectangle of a tab in the tab control's client area (read through
// memory in the owning process, the only way TCM_GETITEMRECT crosses it).
RECT TabRect(HANDLE process, HWND tab, int index);

// Clicks the upper (up) or lower half of the arrows inside a spin edit.
void ClickSpinArrow(HWND spinEdit, bool up, int times = 1);
// The real pointer to a point of the window's client area and the left
// button pressed there through SendInput, held until LetGoOfMouse.
void HoldMouse(HWND window, POINT client);
void LetGoOfMouse();
// Clicks a control as the mouse would to give it the focus (a combo box's
// edit field for a combo box) and waits until it has it.
void FocusByClick(HWND control);

// Real keystrokes through SendInput, after bringing window to the
// foreground. A key is a virtual-key code; modifiers are held around it.
struct Key {
    WORD vk;
    bool alt = false;
    bool shift = false;
};
bool BringToForeground(HWND window);
void Press(HWND window, const std::vector<Key>& keys);
// A window of the test's own that takes the foreground from Tarvelo while it
// exists, as switching to another program does; of a class and title of its
// own unless given (another program's window may be a "TForm1" too).
class OtherProgram {
public:
    explicit OtherProgram(const wchar_t* className = L"TarveloTestOtherProgram",
                          const wchar_t* title = L"Other program");
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    HWND Window() const { return window_; }

private:
    HWND window_ = nullptr;
};
void Type(HWND window, std::string_view characters);  // characters as keystrokes

// --- Screen ------------------------------------------------------------------

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What the primary display shows, read through the screen DC.
Bitmap CaptureScreen();
Bitmap Crop(const Bitmap& bitmap, RECT area);
// The window as the screen shows it, once two captures in a row agree (the
// window has finished painting).
Bitmap CaptureWindow(HWND window);
// Writes a 32-bit BMP into ScreenshotFolder().
void SaveScreenshot(const Bitmap& bitmap, const std::string& name);

// --- One Tarvelo under test ----------------------------------------------------

struct SessionOptions {
    // A fake UT3Demo.exe in the working folder, so that Run finds it by name.
    bool gameInWorkingFolder = true;
    // Files of the game's configuration folder, written before the start.
    std::optional<std::string> engineConfig;  // UTEngine.ini
    std::optional<std::string> engineBackup;  // the backup
    std::optional<std::string> engineRecord;  // the record, which marks the backup as Tarvelo's
    // The Tarvelo.exe to start; the one beside ui_tests.exe unless given.
    std::optional<fs::path> exe;
    // The Documents folder's name in the session's folder (it may hold
    // backslashes: folders in folders); or, when a length is given, a name
    // that makes its full path that long.
    std::wstring documentsName = L"My Documents";
    std::size_t documentsPathLength = 0;
    // The registry's value for the Documents folder, from its whole path;
    // the path itself unless given.
    std::function<std::wstring(const std::wstring&)> documentsValue;
    // The folder in the session's folder that Tarvelo's %USERPROFILE% names;
    // the harness's own profile unless given.
    std::wstring userProfileName;
    // What the fake game does besides logging its start ("UT3Demo.do", see
    // tests/fixtures/fake_program.cpp): "look", "stay", "save ...".
    std::optional<std::string> gameInstructions;
};

// A temporary folder with Tarvelo.exe and the fake explorer.exe ("App"), a
// working folder ("Work Folder"), a Documents folder whose path holds a
// space ("My Documents"), and a fake game outside the working folder
// ("Game Folder\UT3Demo.exe"); Tarvelo.exe started in the working folder,
// its main window found and ready for keys (its process has taken the
// keyboard focus in). The destructor kills a Tarvelo that still
// runs (a failed test never leaves one behind), puts the Documents folder
// back and removes the folder.
class Session {
public:
    explicit Session(SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    HWND Main() const { return main_; }
    HANDLE Process() const { return process_.hProcess; }
    DWORD ProcessId() const { return process_.dwProcessId; }
    // A control of the main window by its id (app/control_ids.h); fails the
    // test when it is missing.
    HWND Control(int id) const;
    // The id of the control that has the keyboard focus (the combo box when
    // its edit field has it); 0 when none of the window's controls has it.
    int FocusedControl() const;

    const fs::path& Root() const { return root_; }
    fs::path AppFolder() const { return root_ / "App"; }
    fs::path WorkFolder() const { return root_ / "Work Folder"; }
    fs::path DocumentsFolder() const { return root_ / options_.documentsName; }
    fs::path UserProfile() const { return root_ / options_.userProfileName; }
    fs::path ConfigFolder() const;  // ...\UTGame\Config
    fs::path EngineConfig() const { return ConfigFolder() / "UTEngine.ini"; }
    fs::path EngineBackup() const { return ConfigFolder() / testing::BackupName; }
    fs::path EngineRecord() const { return ConfigFolder() / testing::RecordName; }
    fs::path GameOutside() const { return root_ / "Game Folder" / "UT3Demo.exe"; }

    // What the fakes were started with, oldest first.
    std::vector<Launch> GameLaunches() const;  // both copies of the fake game
    std::vector<Launch> ExplorerLaunches() const;
    // Ends a fake game told to "stay" (both copies).
    void EndGame() const;
    // The engine configuration as the last fake game told to "look" found it
    // ("<none>" when it found none), or nothing before it has looked.
    std::optional<std::string> ConfigSeenByGame() const;

    // Starts Tarvelo.exe once more in the same folders, beside this one;
    // the new process is owned by the caller (no handles when it could not start).
    PROCESS_INFORMATION StartAnother() const;

    // The opacity reaches 255 (the fade-in is over).
    bool WaitForFadeIn() const;
    // Clicks the tab of a notebook page.
    void ClickTab(int index) const;
    // Selects a notebook page by clicking its tab, and waits until it shows.
    void SelectPage(int index) const;
    int CurrentPage() const;

    // A modal box of Tarvelo's (class "#32770"), visible; null if none.
    HWND FindModal() const;
    HWND WaitForModal(Millis timeout = StepTimeout) const;

    // The opacities seen from now until the window is gone (or the timeout).
    std::vector<int> OpacitiesUntilClosed(Millis timeout = FadeTimeout) const;

    // Ends the process at once with TerminateProcess, as a crash or the task
    // manager would, and waits until it is gone.
    void Kill();
    // What Windows does at a log-off or shutdown: WM_QUERYENDSESSION to each
    // top-level window of the process (hidden ones too), then WM_ENDSESSION
    // to each, then the process is ended whatever it answered. Returns each
    // window's answer to the question (nothing where none came in time).
    std::vector<std::optional<LRESULT>> LogOff();
    // A log-off that goes no further (another program refused it, or the
    // user cancelled): the same question to each window, then WM_ENDSESSION
    // with FALSE to each; the process goes on. Returns the answers, as above.
    std::vector<std::optional<LRESULT>> CancelledLogOff();
    // Starts Tarvelo.exe again in the same folders (after it ended).
    void Restart();

    bool Running() const;
    // The exit code once the process has ended within the timeout.
    std::optional<DWORD> WaitForExit(Millis timeout = StepTimeout) const;

private:
    void Start();
    // The question, then the end of the session (or its cancel) to each window.
    std::vector<std::optional<LRESULT>> EndSession(bool ends);

    SessionOptions options_;
    fs::path root_;
    std::optional<testing::RelocatedDocuments> documents_;
    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
};

}  // namespace ui
