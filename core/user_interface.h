#pragma once
// What the program shows or starts outside its own window: the open dialog,
// message boxes, the shell, the game, and the screen it compares resolutions
// with. Texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>

// ShowWindow commands and MessageBox values used by the program.
inline constexpr int SwShowNormal = 1;
inline constexpr int SwShow = 5;
inline constexpr unsigned MbOk = 0x00;
inline constexpr unsigned MbYesNo = 0x04;
inline constexpr unsigned MbIconError = 0x10;
inline constexpr unsigned MbIconExclamation = 0x30;
inline constexpr int IdYes = 6;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// A started game as a later Tarvelo can find it again: its process id, its
// creation time (100 ns since 1601, as the system gives it) and its image's
// full path. The id alone could name another process by then.
struct GameProcess {
    std::uint32_t id = 0;
    std::uint64_t created = 0;
    std::string path;
};

// Whose window owns a shell request: the hidden application window or Form1.
enum class ShellOwner { Application, MainWindow };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The primary display's size in physical pixels.
    virtual ScreenSize GetScreenSize() = 0;

    // The modal open dialog for the game executable. On a confirmed choice,
    // fileName becomes the chosen full path and the result is true; on a
    // cancel fileName stays as it was.
    virtual bool ExecuteOpenDialog(std::string& fileName) = 0;
    // A modal message box owned by the main window; returns the button pressed.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption,
                               unsigned style) = 0;
    // False once the main window has been destroyed. A modal box keeps
    // delivering messages, so the window can close (and restore the engine
    // configuration) while one is open.
    virtual bool MainWindowExists() = 0;
    // ShellExecute with no directory; verb may be null. The result is not
    // examined by anyone, so none is returned.
    virtual void ShellExecuteRequest(ShellOwner owner, const char* verb, const std::string& file,
                                     const std::string& parameters, int showCommand) = 0;

    // Starts the game through the shell, owned by the application window:
    // verb "open", no folder (it inherits the current directory), a normal
    // window; its process is kept. Returns "" once it runs, else the system's
    // reason why it could not start.
    virtual std::string StartGame(const std::string& file, const std::string& parameters) = 0;
    // True while the game of the last start still runs.
    virtual bool GameRunning() = 0;
    // The game of the last start, once it runs; nothing when the system gave
    // no process for it.
    virtual std::optional<GameProcess> StartedGame() = 0;
    // Takes the process that game names as the game of the last start, when
    // it still runs with that creation time and image (GameRunning and the
    // wait for the game then see it, as after a start of our own). False
    // when no such process runs.
    virtual bool AdoptGame(const GameProcess& game) = 0;
    // Takes as the game of the last start a process of that image path
    // created at or after notBefore, when one runs: the game of a start that
    // a crash kept from being recorded. False when none runs; a process
    // whose start the crash cut short (it never ran, and never ends) is none.
    virtual bool AdoptGameStartedSince(const std::string& path, std::uint64_t notBefore) = 0;
    // The system time in the unit of GameProcess::created.
    virtual std::uint64_t Now() = 0;
    // The system's sound for a request that is refused.
    virtual void PlayRefusalSound() = 0;
};
