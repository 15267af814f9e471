#include "win32/window.h"

#include "win32/error_report.h"

namespace win32 {

void Window::RegisterClass(const char* className, HBRUSH background, UINT style, HICON icon)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = &Window::Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    wc.hIcon = icon;
    RegisterClassExA(&wc);
}

HWND Window::Create(DWORD exStyle, const char* className, const char* text, DWORD style,
                    RECT bounds, HWND parent, int id)
{
    return CreateWindowExA(exStyle, className, text, style, bounds.left, bounds.top,
                           bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), this);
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
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    if (!self) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // After WM_NCDESTROY the object forgets its window, also when the handler throws.
    struct ForgetWindow {
        Window* self;
        HWND hwnd;
        ~ForgetWindow()
        {
            if (self) {
                SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
                self->hwnd_ = nullptr;
            }
        }
    } forget{message == WM_NCDESTROY ? self : nullptr, hwnd};
    return self->HandleMessage(message, wParam, lParam);
}

}  // namespace win32
