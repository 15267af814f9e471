#include "win32/win32_platform.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#include <vector>

#include "win32/files.h"
#include "win32/proc_address.h"
#include "win32/system_info.h"

namespace win32 {

Win32Platform::~Win32Platform()
{
    if (comLeave_) {
        comLeave_();
    }
}

void Win32Platform::EnterComApartment()
{
    if (comEntered_) {
        return;
    }
    comEntered_ = true;
    // A known DLL: always the system's copy, never one from the current directory.
    const HMODULE ole32 = LoadLibraryA("ole32.dll");
    using Initialize = HRESULT(WINAPI*)(void*, DWORD);
    const auto initialize = GetProc<Initialize>(ole32, "CoInitializeEx");
    if (initialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
        comLeave_ = GetProc<void(WINAPI*)()>(ole32, "CoUninitialize");
    }
}

bool Win32Platform::FileExists(const std::string& path) { return win32::FileExists(path); }
bool Win32Platform::IsReadOnly(const std::string& path) { return win32::IsReadOnly(path); }
bool Win32Platform::CopyFileNoReplace(const std::string& from, const std::string& to)
{
    return win32::CopyFileNoReplace(from, to);
}
bool Win32Platform::RemoveFile(const std::string& path) { return win32::RemoveFile(path); }
bool Win32Platform::MoveFileNoReplace(const std::string& from, const std::string& to)
{
    return win32::MoveFileNoReplace(from, to);
}
std::optional<std::string> Win32Platform::ReadWholeFile(const std::string& path)
{
    return win32::ReadWholeFile(path);
}
bool Win32Platform::ReplaceFileContents(const std::string& path, const std::string& tempPath,
                                        const std::string& bytes)
{
    return win32::ReplaceFileContents(path, tempPath, bytes);
}
std::string Win32Platform::GetSpecialFolder(int csidl) { return win32::GetSpecialFolder(csidl); }

void Win32Platform::ChangeCurrentDirectory(const std::string& path)
{
    SetCurrentDirectoryA(path.c_str());
}

ScreenSize Win32Platform::GetScreenSize()
{
    // Physical pixels: the process is DPI aware.
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool Win32Platform::ExecuteOpenDialog(std::string& fileName)
{
    EnterComApartment();
    std::vector<char> buffer(MAX_PATH * 4, '\0');
    fileName.copy(buffer.data(), buffer.size() - 1);
    static const char filter[] = "UT3Demo.exe\0UT3Demo.exe\0";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = main_;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = "UT3Demo";
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!GetOpenFileNameA(&ofn)) {
        return false;
    }
    fileName = buffer.data();
    return true;
}

int Win32Platform::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    return MessageBoxA(main_, text.c_str(), caption.c_str(), style);
}

bool Win32Platform::MainWindowExists() { return main_ != nullptr && IsWindow(main_); }

void Win32Platform::ShellExecuteRequest(ShellOwner owner, const char* verb, const std::string& file,
                                        const std::string& parameters, int showCommand)
{
    EnterComApartment();
    ShellExecuteA(owner == ShellOwner::Application ? application_ : main_, verb, file.c_str(),
                  parameters.c_str(), nullptr, showCommand);
}

MemoryStatus Win32Platform::GetMemoryStatus() { return win32::GetMemoryStatus(); }
std::string Win32Platform::GetModulePath() { return win32::GetModulePath(); }
std::optional<FileVersionNumbers> Win32Platform::GetFileVersion(const std::string& fileName)
{
    return win32::GetFileVersion(fileName);
}
std::uint32_t Win32Platform::GetWindowsPlatformId() { return win32::GetWindowsPlatformId(); }
RegistryValueRaw Win32Platform::QueryLocalMachineValue(const std::string& keyPath,
                                                       const std::string& valueName)
{
    return win32::QueryRegistryValue(HKEY_LOCAL_MACHINE, keyPath, valueName);
}

}  // namespace win32
