// The baseline of the Run and About measurements: a minimal window program
// that makes the operating-system calls of a Run and of the About page and
// nothing else. A click on its button (BM_CLICK) starts UT3Demo.exe from the
// current directory through ShellExecuteA, with the parameters given on its
// own command line; Alt+A (WM_SYSCHAR) reads the memory status, its own file
// version, the Windows version and two registry values, and shows the text in
// a label that was hidden until then. The ids of the button and the label are
// Tarvelo's, so that the measuring program treats both programs alike.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_names.h"

#include "baseline_window.h"

namespace {

constexpr char ClassName[] = "BenchBare";
std::string Parameters;
HWND Label = nullptr;

// What follows the program's name on the command line, quoted or not.
std::string ArgumentsOf(const char* commandLine)
{
    const char* p = commandLine;
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p) {
            ++p;
        }
    } else {
        while (*p && *p != ' ' && *p != '\t') {
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

std::string RegistryText(const char* key, const char* value)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return {};
    }
    DWORD type = 0;
    DWORD size = 0;
    std::string text;
    if (RegQueryValueExA(handle, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        text.resize(size);
        if (RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                             &size) == ERROR_SUCCESS) {
            text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
        }
    }
    RegCloseKey(handle);
    return text;
}

void ShowAbout()
{
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);

    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(path, handle, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length)) {
        info = nullptr;
    }

    OSVERSIONINFOA os{};
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExA(&os);
    const char* key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    const std::string name = RegistryText(key, "ProductName");
    const std::string version = RegistryText(key, "CurrentVersion");

    char text[512];
    std::snprintf(text, sizeof text, "Version %u.%u.%u.%u\n\r%s (version %s)\n\rMemory: %llu MB / %llu MB",
                  info ? HIWORD(info->dwFileVersionMS) : 0, info ? LOWORD(info->dwFileVersionMS) : 0,
                  info ? HIWORD(info->dwFileVersionLS) : 0, info ? LOWORD(info->dwFileVersionLS) : 0,
                  name.c_str(), version.c_str(),
                  (memory.ullTotalPhys - memory.ullAvailPhys) >> 20, memory.ullTotalPhys >> 20);
    SetWindowTextA(Label, text);
    ShowWindow(Label, SW_SHOW);
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == BENCH_RUN_BUTTON_ID && HIWORD(wParam) == BN_CLICKED) {
            ShellExecuteA(hwnd, "open", "UT3Demo.exe", Parameters.c_str(), nullptr, SW_SHOWNORMAL);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h)
{
    const HWND hwnd = CreateWindowExA(0, cls, text, WS_CHILD | style, x, y, w, h, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return hwnd;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    Parameters = ArgumentsOf(GetCommandLineA());
    const HWND main = CreateBaselineWindow(instance, &Procedure, ClassName, "Bare", 320, 200);
    if (!main) {
        return 1;
    }
    Child(main, WC_BUTTONA, "Run", WS_VISIBLE | WS_TABSTOP, BENCH_RUN_BUTTON_ID, 10, 10, 80, 26);
    Label = Child(main, WC_STATICA, "", 0, BENCH_ABOUT_LABEL_ID, 10, 50, 290, 100);

    ShowWindow(main, show);
    UpdateWindow(main);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_SYSCHAR && (msg.wParam == 'a' || msg.wParam == 'A')) {
            ShowAbout();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
