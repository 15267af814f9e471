// The baseline of the Run and About measurements: the floor's window
// (floor_window.h) doing the work of a Run and of the About page with the
// thinnest code that does all of it.
//
// Run, a click on the Run button (BM_CLICK, passed to its page as its click
// at once, as Tarvelo's button does): the game looked for in the current folder;
// the Documents folder from SHGetFolderPathW; the configuration read and a
// journal naming its bytes (size and SHA-256) written, flushed and moved over
// the journal's name; the same bytes written to a temporary file, flushed and
// moved to the backup's name; the entry set in a temporary file, flushed, and
// moved over the configuration in one replacing move; the journal written
// anew with the game's start before it; COM entered and the game started by
// its full path through ShellExecuteExW, with the parameters given on our own
// command line, its process kept and the journal written anew with it: the
// file work of a Run that survives a crash at any point, as Tarvelo's does.
// shell32, ole32 and version are delay-loaded, so that, as in Tarvelo, the
// first use loads them.
//
// About, Alt+A: the memory status, our own version resource, the Windows
// version and the registry values Tarvelo's About page reads (Windows 10 and
// 11 included), the text set in the page's label and the label sized to it;
// then the tab control on page 3, page 0 hidden, page 3 shown. Alt+G goes
// back to page 0. The close puts the configuration's backup back.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

#include "baseline_window.h"
#include "core/game.h"
#include "core/sha256.h"
#include "floor_window.h"
#include "win32/input_idle_signal.h"

namespace {

FloorWindow Window;
int ShownPage = 0;
std::wstring Parameters;
std::wstring Config;  // the configuration a Run backed up
HANDLE Game = nullptr;

// What follows the program's name on the command line, quoted or not.
std::wstring ArgumentsOf(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        for (++p; *p && *p != L'"'; ++p) {
        }
        if (*p) {
            ++p;
        }
    } else {
        while (*p && *p != L' ' && *p != L'\t') {
            ++p;
        }
    }
    while (*p == L' ' || *p == L'\t') {
        ++p;
    }
    return p;
}

std::string ReadAll(const std::wstring& path)
{
    std::string bytes;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

// The bytes in a new file, on disk before the call returns.
void WriteFlushed(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

// bSmoothFrameRate=True in [Engine.GameEngine]: the line's value replaced,
// or the entry added after the section's line.
void SetSmoothFrameRate(std::string& ini)
{
    const std::string key = "\nbSmoothFrameRate=";
    const std::string section = "[Engine.GameEngine]\r\n";
    if (const auto at = ini.find(key); at != std::string::npos) {
        const auto value = at + key.size();
        ini.replace(value, ini.find('\r', value) - value, "True");
    } else if (const auto head = ini.find(section); head != std::string::npos) {
        ini.insert(head + section.size(), "bSmoothFrameRate=True\r\n");
    } else {
        ini += section + "bSmoothFrameRate=True\r\n";
    }
}

std::wstring Beside(const char* name)
{
    const std::string narrow(name);
    return Config.substr(0, Config.rfind(L'\\') + 1) + std::wstring(narrow.begin(), narrow.end());
}

// The journal replaced whole: its next version flushed, then moved over it.
void WriteJournal(const std::string& text)
{
    const std::wstring next = Beside(EngineBackupRecordTempName);
    WriteFlushed(next, text + "check " + Sha256Hex(text) + "\r\n");
    MoveFileExW(next.c_str(), Beside(EngineBackupRecordName).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void Run()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring game = std::wstring(folder) + L"\\UT3Demo.exe";
    if (GetFileAttributesW(game.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    wchar_t documents[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) != S_OK) {
        return;
    }
    const std::string config(GameConfigSubfolder);
    Config = std::wstring(documents) + L"\\" + std::wstring(config.begin(), config.end()) + L"UTEngine.ini";
    const std::wstring temp = Beside(EngineConfigTempName.c_str());
    const std::string bytes = ReadAll(Config);
    const std::string journal = "backup " + std::to_string(bytes.size()) + " " + Sha256Hex(bytes) + "\r\n";
    WriteJournal(journal);
    WriteFlushed(temp, bytes);
    MoveFileExW(temp.c_str(), Beside(EngineBackupName).c_str(), MOVEFILE_WRITE_THROUGH);
    std::string ini = ReadAll(Config);
    SetSmoothFrameRate(ini);
    WriteFlushed(temp, ini);
    MoveFileExW(temp.c_str(), Config.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    WriteJournal(ReadAll(Beside(EngineBackupRecordName)).substr(0, journal.size()) + "starting 0 " +
                 std::string(game.begin(), game.end()) + "\r\n");

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = Window.main;
    info.lpVerb = L"open";
    info.lpFile = game.c_str();
    info.lpParameters = Parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
        if (Game) {
            CloseHandle(Game);
        }
        Game = info.hProcess;
        WriteJournal(ReadAll(Beside(EngineBackupRecordName)).substr(0, journal.size()) + "game " +
                     std::to_string(GetProcessId(Game)) + "\r\n");
    }
}

void RestoreConfig()
{
    if (!Config.empty()) {
        MoveFileExW(Beside(EngineBackupName).c_str(), Config.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        DeleteFileW(Beside(EngineBackupRecordName).c_str());
    }
}

// A value of the open key; nothing when it is missing or not of its type.
std::wstring RegistryString(HKEY key, const wchar_t* name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return text;
}

DWORD RegistryNumber(HKEY key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    return value;
}

void SwitchTo(int page)
{
    if (page == ShownPage) {
        return;
    }
    SendMessageW(Window.tabs, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    ShowWindow(Window.pages[ShownPage], SW_HIDE);
    ShowWindow(Window.pages[page], SW_SHOW);
    ShownPage = page;
}

void About()
{
    if (ShownPage == AboutPage) {
        return;
    }
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);

    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* file = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(path, handle, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&file), &length)) {
        file = nullptr;
    }

    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExW(&os);
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key);
    const std::wstring name = RegistryString(key, L"ProductName");
    const std::wstring version = RegistryString(key, L"CurrentVersion");
    const DWORD major = RegistryNumber(key, L"CurrentMajorVersionNumber");
    const DWORD minor = RegistryNumber(key, L"CurrentMinorVersionNumber");
    const std::wstring build = RegistryString(key, L"CurrentBuildNumber");
    RegCloseKey(key);

    wchar_t text[512];
    std::swprintf(text, std::size(text),
                  L"Version %u.%u.%u.%u - October 2007\r\nAuthor: Brannoc && Kessaly\r\n"
                  L"e-mail: tarvelo@example.org\r\n\r\n%ls (version %lu.%lu.%ls, %ls)\r\nMemory: %llu MB / %llu MB",
                  file ? HIWORD(file->dwFileVersionMS) : 0, file ? LOWORD(file->dwFileVersionMS) : 0,
                  file ? HIWORD(file->dwFileVersionLS) : 0, file ? LOWORD(file->dwFileVersionLS) : 0,
                  name.c_str(), major, minor, build.c_str(), version.c_str(),
                  (memory.ullTotalPhys - memory.ullAvailPhys) >> 20, memory.ullTotalPhys >> 20);
    const HWND label = GetDlgItem(Window.pages[AboutPage], IdLbAbout);
    SetWindowTextW(label, text);
    // As large as its text, as a label that sizes itself to its caption.
    const HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT bounds{};
    DrawTextW(dc, text, -1, &bounds, DT_CALCRECT | DT_EXPANDTABS | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, bounds.right, bounds.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    SwitchTo(AboutPage);
}

// The pages pass their buttons' clicks here.
LRESULT CALLBACK PageProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdSpeedButton1 && HIWORD(wParam) == BN_CLICKED) {
        Run();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    Parameters = ArgumentsOf(GetCommandLineW());
    Window = CreateFloorWindow(instance, "BenchBare", &QuitOnDestroy, &PageProcedure);
    if (!Window.main) {
        return 1;
    }
    ShowFloorWindow(Window);
    // Fully shown at once: the fade is not the baseline's business.
    SetLayeredWindowAttributes(Window.main, 0, 255, LWA_ALPHA);
    win32::InputIdleSignal loop;
    MSG msg;
    while (loop.GetMessage(msg) > 0) {
        if (msg.message == WM_TIMER) {
            // Shown opaque from the first, its fade is over at the first
            // tick: the timer stops there, as Tarvelo's at the fade's end.
            KillTimer(msg.hwnd, msg.wParam);
            continue;
        }
        // The Run button pressed as directly as Tarvelo's flat button answers
        // a click: a standard button's own BM_CLICK takes the focus and the
        // capture and paints twice before it tells its page.
        if (msg.message == BM_CLICK && GetDlgCtrlID(msg.hwnd) == IdSpeedButton1) {
            SendMessageW(GetParent(msg.hwnd), WM_COMMAND, MAKEWPARAM(IdSpeedButton1, BN_CLICKED),
                         reinterpret_cast<LPARAM>(msg.hwnd));
            continue;
        }
        if (msg.message == WM_SYSCHAR && (msg.wParam == 'a' || msg.wParam == 'g')) {
            if (msg.wParam == 'a') {
                About();
            } else {
                SwitchTo(0);
            }
            continue;
        }
        if (!IsDialogMessageW(Window.main, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    RestoreConfig();
    if (Game) {
        CloseHandle(Game);
    }
    return static_cast<int>(msg.wParam);
}
