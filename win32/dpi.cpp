#include "win32/dpi.h"

#include "win32/proc_address.h"
#include "win32/unique.h"

namespace win32 {
namespace {

template <typename F>
F User32Function(const char* name)
{
    return GetProc<F>(GetModuleHandleW(L"user32.dll"), name);
}

}  // namespace

void EnablePerMonitorDpiAwareness()
{
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (const auto set = User32Function<SetContext>("SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then the first version.
        if (set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) ||
            set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))) {
            return;
        }
    }
    using SetAware = BOOL(WINAPI*)();
    if (const auto setAware = User32Function<SetAware>("SetProcessDPIAware")) {
        setAware();
    }
}

UINT GetWindowDpi(HWND hwnd)
{
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpi = User32Function<GetDpi>("GetDpiForWindow");
    if (getDpi) {
        if (const UINT dpi = getDpi(hwnd)) {
            return dpi;
        }
    }
    const WindowDC screen(nullptr);
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT GetSystemDpi()
{
    using GetDpi = UINT(WINAPI*)();
    if (const auto getDpi = User32Function<GetDpi>("GetDpiForSystem")) {
        if (const UINT dpi = getDpi()) {
            return dpi;
        }
    }
    const WindowDC screen(nullptr);
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi)
{
    RECT rect{0, 0, clientWidth, clientHeight};
    using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = User32Function<Adjust>("AdjustWindowRectExForDpi");
    if (!adjust || !adjust(&rect, style, FALSE, exStyle, dpi)) {
        rect = {0, 0, clientWidth, clientHeight};
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace win32
