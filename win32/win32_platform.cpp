#include "win32/win32_platform.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "win32/files.h"
#include "win32/proc_address.h"
#include "win32/system_info.h"
#include "win32/text.h"

namespace win32 {

namespace {

// The system's words for an error code, with the file's name where the text
// has a place for it (its full path leads the message already).
std::string SystemMessage(DWORD code, const std::string& file)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? Narrow(std::wstring_view(text, length)) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) {
        message.pop_back();
    }
    if (const auto at = message.find("%1"); at != std::string::npos) {
        message.replace(at, 2, file.substr(file.find_last_of('\\') + 1));
    }
    return message;
}

// A process by its id, creation time and image path; nothing when the
// system cannot tell them.
std::optional<GameProcess> IdentityOf(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    std::vector<wchar_t> image(MAX_PATH, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    while (!QueryFullProcessImageNameW(process, 0, image.data(), &length)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || image.size() >= 32768) {
            return std::nullopt;
        }
        image.assign(image.size() * 2, L'\0');
        length = static_cast<DWORD>(image.size());
    }
    const DWORD id = GetProcessId(process);
    if (id == 0 || !GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return std::nullopt;
    }
    return GameProcess{id, (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime,
                       Narrow(std::wstring_view(image.data(), length))};
}

bool SamePath(const std::string& a, const std::string& b)
{
    return CompareStringOrdinal(Widen(a).c_str(), -1, Widen(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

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
bool Win32Platform::FolderExists(const std::string& path) { return win32::FolderExists(path); }
bool Win32Platform::IsReadOnly(const std::string& path) { return win32::IsReadOnly(path); }
bool Win32Platform::ClearReadOnly(const std::string& path) { return win32::ClearReadOnly(path); }
bool Win32Platform::OverwriteInPlace(const std::string& path, const std::string& bytes)
{
    return win32::OverwriteInPlace(path, bytes);
}
std::string Win32Platform::FailureReason()
{
    const DWORD code = win32::LastFailure();
    // Wine as root refuses a read-only file only where we refuse it ourselves.
    return SystemMessage(code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code, "");
}
bool Win32Platform::CopyFileNoReplace(const std::string& from, const std::string& to)
{
    return win32::CopyFileNoReplace(from, to);
}
bool Win32Platform::RemoveFile(const std::string& path) { return win32::RemoveFile(path); }
bool Win32Platform::MoveFileNoReplace(const std::string& from, const std::string& to)
{
    return win32::MoveFileNoReplace(from, to);
}
bool Win32Platform::MoveFileReplacing(const std::string& from, const std::string& to)
{
    return win32::MoveFileReplacing(from, to);
}
std::optional<std::string> Win32Platform::ReadWholeFile(const std::string& path)
{
    return win32::ReadWholeFile(path);
}
bool Win32Platform::CreateNewFile(const std::string& path, const std::string& bytes)
{
    return win32::CreateNewFile(path, bytes);
}
bool Win32Platform::ReplaceFileContents(const std::string& path, const std::string& tempPath,
                                        const std::string& bytes)
{
    return win32::ReplaceFileContents(path, tempPath, bytes);
}
std::string Win32Platform::FinalPath(const std::string& path) { return win32::FinalPath(path); }
std::string Win32Platform::GetSpecialFolder(int csidl) { return win32::GetSpecialFolder(csidl); }
std::string Win32Platform::CurrentFolder() { return win32::CurrentFolder(); }
void Win32Platform::ChangeCurrentDirectory(const std::string& path) { win32::ChangeCurrentDirectory(path); }

ScreenSize Win32Platform::GetScreenSize()
{
    // Physical pixels: the process is DPI aware.
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool Win32Platform::ExecuteOpenDialog(std::string& fileName)
{
    EnterComApartment();
    std::wstring buffer = Widen(fileName);
    buffer.resize(std::max<std::size_t>(buffer.size() + 1, MAX_PATH * 4), L'\0');
    static const wchar_t filter[] = L"UT3Demo.exe\0UT3Demo.exe\0";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = main_;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = L"UT3Demo";
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!GetOpenFileNameW(&ofn)) {
        return false;
    }
    fileName = Narrow(buffer.c_str());
    return true;
}

int Win32Platform::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    return MessageBoxW(main_, Widen(text).c_str(), Widen(caption).c_str(), style);
}

bool Win32Platform::MainWindowExists() { return main_ != nullptr && IsWindow(main_); }

void Win32Platform::ShellExecuteRequest(ShellOwner owner, const char* verb, const std::string& file,
                                        const std::string& parameters, int showCommand)
{
    EnterComApartment();
    const std::wstring wideVerb = verb ? Widen(verb) : std::wstring();
    ShellExecuteW(owner == ShellOwner::Application ? application_ : main_, verb ? wideVerb.c_str() : nullptr,
                  Widen(file).c_str(), Widen(parameters).c_str(), nullptr, showCommand);
}

std::string Win32Platform::StartGame(const std::string& file, const std::string& parameters)
{
    EnterComApartment();
    const std::wstring wideFile = Widen(file);
    const std::wstring wideParameters = Widen(parameters);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The process is kept to know when the game has ended; the shell shows no
    // box of its own, since the reason goes to the default error report.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = application_;
    info.lpVerb = L"open";
    info.lpFile = wideFile.c_str();
    info.lpParameters = wideParameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        return SystemMessage(GetLastError(), file);
    }
    game_.reset(info.hProcess);
    gameProcess_ = game_ ? IdentityOf(game_.get()) : std::nullopt;
    return "";
}

bool Win32Platform::GameRunning()
{
    return game_ && WaitForSingleObject(game_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<GameProcess> Win32Platform::StartedGame() { return gameProcess_; }

bool Win32Platform::AdoptGame(const GameProcess& game)
{
    // Only what the wait and the identity need: another user's process, or
    // a system one, cannot be opened and is not the game anyway.
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, game.id));
    if (!process || WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) {
        return false;
    }
    // The id alone may have been given to another process since.
    const auto found = IdentityOf(process.get());
    if (!found || found->created != game.created || !SamePath(found->path, game.path)) {
        return false;
    }
    game_ = std::move(process);
    gameProcess_ = found;
    return true;
}

namespace {

// Whether every thread of the process is suspended: one whose start a kill
// cut short (inside the shell's start, before its first thread was let go)
// never runs, and never ends. Its threads' suspend counts are read by
// suspending each once and letting it go again.
bool NeverRan(DWORD process)
{
    const UniqueFile threads(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!threads) {
        return false;
    }
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Thread32First(threads.get(), &entry); more; more = Thread32Next(threads.get(), &entry)) {
        if (entry.th32OwnerProcessID != process) {
            continue;
        }
        const UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
        if (!thread) {
            return false;
        }
        const DWORD before = SuspendThread(thread.get());
        if (before == static_cast<DWORD>(-1)) {
            return false;
        }
        ResumeThread(thread.get());
        if (before == 0) {
            return false;
        }
        found = true;
    }
    return found;
}

}  // namespace

bool Win32Platform::AdoptGameStartedSince(const std::string& path, std::uint64_t notBefore)
{
    const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return false;
    }
    const std::wstring name = Widen(path.substr(path.find_last_of('\\') + 1));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, name.c_str(), -1, TRUE) != CSTR_EQUAL) {
            continue;
        }
        UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process || WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) {
            continue;
        }
        const auto found = IdentityOf(process.get());
        if (found && found->created >= notBefore && SamePath(found->path, path) && !NeverRan(entry.th32ProcessID)) {
            game_ = std::move(process);
            gameProcess_ = found;
            return true;
        }
    }
    return false;
}

std::uint64_t Win32Platform::Now()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

void Win32Platform::PlayRefusalSound() { MessageBeep(MB_OK); }

void Win32Platform::WaitForGame()
{
    while (GameRunning()) {
        const HANDLE game = game_.get();
        if (MsgWaitForMultipleObjects(1, &game, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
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
