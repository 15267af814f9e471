#pragma once
// Everything the program asks of the operating system, in one interface: the
// Win32 implementation lives in win32/, the tests use a recording fake. Keeping
// the handlers' logic on this side of it lets it be tested natively.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Shell folder id of the user's Documents folder (CSIDL_PERSONAL).
inline constexpr int CsidlPersonal = 5;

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

struct MemoryStatus {
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
};

// Whose window owns a shell request: the hidden application window or Form1.
enum class ShellOwner { Application, MainWindow };

// What two RegQueryValueExA calls on one value gave: the first without a
// buffer (type and size), the second with one (the data).
struct RegistryValueRaw {
    bool sizeQueryOk = false;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    bool dataQueryOk = false;
    std::string data;
};

using FileVersionNumbers = std::array<std::uint16_t, 4>;

// Method names avoid those that <windows.h> turns into macros (DeleteFile,
// ShellExecute, ...), so that every translation unit sees the same class.
class Platform {
public:
    virtual ~Platform() = default;

    // Files. Paths are ANSI (code page 1252) texts.
    virtual bool FileExists(const std::string& path) = 0;  // exists and is not a directory
    virtual bool IsReadOnly(const std::string& path) = 0;
    virtual bool CopyFileNoReplace(const std::string& from, const std::string& to) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool MoveFileNoReplace(const std::string& from, const std::string& to) = 0;
    virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;
    // Writes bytes to tempPath and puts it in place of path with one replace,
    // keeping path's attributes. False leaves path untouched.
    virtual bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                                     const std::string& bytes) = 0;

    // A shell special folder ending in a backslash, or the current directory
    // (also ending in one) when the shell cannot give it.
    virtual std::string GetSpecialFolder(int csidl) = 0;
    virtual void ChangeCurrentDirectory(const std::string& path) = 0;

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
    // ShellExecuteA with no directory; verb may be null. The result is not
    // examined by anyone, so none is returned.
    virtual void ShellExecuteRequest(ShellOwner owner, const char* verb, const std::string& file,
                              const std::string& parameters, int showCommand) = 0;

    // About page sources.
    virtual MemoryStatus GetMemoryStatus() = 0;
    virtual std::string GetModulePath() = 0;
    virtual std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName) = 0;
    virtual std::uint32_t GetPlatformId() = 0;
    // Reads one value under HKEY_LOCAL_MACHINE; a key that cannot be opened
    // gives a failed size query.
    virtual RegistryValueRaw QueryLocalMachineValue(const std::string& keyPath,
                                                    const std::string& valueName) = 0;
};
