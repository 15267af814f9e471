#pragma once
// The Platform of the running program: the Windows API, with the main window
// and the hidden application window as owners of what it shows.

#include <windows.h>

#include "core/platform.h"
#include "win32/unique.h"

namespace win32 {

class Win32Platform : public Platform {
public:
    Win32Platform() = default;
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    void SetApplicationWindow(HWND application) { application_ = application; }
    void SetMainWindow(HWND mainWindow) { main_ = mainWindow; }

    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    bool IsReadOnly(const std::string& path) override;
    bool ClearReadOnly(const std::string& path) override;
    bool OverwriteInPlace(const std::string& path, const std::string& bytes) override;
    std::string FailureReason() override;
    bool CopyFileNoReplace(const std::string& from, const std::string& to) override;
    bool RemoveFile(const std::string& path) override;
    bool MoveFileNoReplace(const std::string& from, const std::string& to) override;
    bool MoveFileReplacing(const std::string& from, const std::string& to) override;
    std::optional<std::string> ReadWholeFile(const std::string& path) override;
    bool CreateNewFile(const std::string& path, const std::string& bytes) override;
    bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                             const std::string& bytes) override;
    std::string FinalPath(const std::string& path) override;
    std::string GetSpecialFolder(int csidl) override;
    std::string CurrentFolder() override;
    void ChangeCurrentDirectory(const std::string& path) override;
    ScreenSize GetScreenSize() override;
    bool ExecuteOpenDialog(std::string& fileName) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    bool MainWindowExists() override;
    void ShellExecuteRequest(ShellOwner owner, const char* verb, const std::string& file,
                             const std::string& parameters, int showCommand) override;
    std::string StartGame(const std::string& file, const std::string& parameters) override;
    bool GameRunning() override;
    std::optional<GameProcess> StartedGame() override;
    bool AdoptGame(const GameProcess& game) override;
    bool AdoptGameStartedSince(const std::string& path, std::uint64_t notBefore) override;
    std::uint64_t Now() override;
    void PlayRefusalSound() override;
    // Returns once the game of the last start has ended (at once when none
    // runs), delivering this thread's messages meanwhile.
    void WaitForGame();
    MemoryStatus GetMemoryStatus() override;
    std::string GetModulePath() override;
    std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName) override;
    std::uint32_t GetWindowsPlatformId() override;
    RegistryValueRaw QueryLocalMachineValue(const std::string& keyPath,
                                            const std::string& valueName) override;

private:
    // COM on this thread, which the shell and the open dialog want: entered at
    // their first use rather than at start-up, so that start-up need not load
    // ole32 and what it pulls in. Left at destruction, on the same thread.
    void EnterComApartment();

    HWND application_ = nullptr;
    HWND main_ = nullptr;
    UniqueHandle game_;  // the process of the last game started
    std::optional<GameProcess> gameProcess_;  // ... as a later Tarvelo finds it again
    bool comEntered_ = false;
    void (WINAPI* comLeave_)() = nullptr;
};

}  // namespace win32
