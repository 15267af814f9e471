#include "win32/window.h"

#include "core/scope_exit.h"
#include "win32/error_report.h"
#include "win32/text.h"

namespace win32 {

WindowIcons WindowIcons::Load(HINSTANCE instance, const char* name)
{
    const auto load = [&](int width, int height) {
        return static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON, width, height, LR_SHARED));
    };
    return {load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)),
            load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON))};
}

// Our windows are Unicode windows: a text set on one through the W functions
// keeps every character, whatever the ANSI code page (an ANSI window would
// store it in that code page).
void Window::RegisterClass(const char* className, HBRUSH background, UINT style, WindowIcons icons)
{
    const std::wstring name = Widen(className);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = &Window::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = name.c_str();
    wc.hIcon = icons.icon;
    wc.hIconSm = icons.smallIcon;
    RegisterClassExW(&wc);
}

HWND Window::Create(DWORD exStyle, const char* className, const char* text, DWORD style,
                    RECT bounds, HWND parent, int id)
{
    return CreateWindowExW(exStyle, Widen(className).c_str(), Widen(text).c_str(), style, bounds.left,
                           bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), this);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Default(message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // 0 after an error: for WM_NCCREATE that fails the window's creation.
    return CallbackBoundary(hwnd, LRESULT{0}, [&] { return Dispatch(hwnd, message, wParam, lParam); });
}

LRESULT Window::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // After WM_NCDESTROY the object forgets its window, also when the handler throws.
    const ScopeExit forget([self, hwnd, last = message == WM_NCDESTROY] {
        if (last) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
        }
    });
    return self->HandleMessage(message, wParam, lParam);
}

}  // namespace win32
