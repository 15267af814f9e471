#include "win32/kept_focus.h"

namespace win32 {

namespace {

// Posted when the program comes back to the foreground.
constexpr UINT WmRestoreLostFocus = WM_APP + 1;

}  // namespace

void KeptFocus::Attach(HWND window, HWND fallback)
{
    window_ = window;
    fallback_ = fallback;
    control_ = fallback;
}

std::optional<LRESULT> KeptFocus::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            Remember();
        } else {
            Restore();
        }
        return 0;
    case WM_SETFOCUS:
        // The window itself takes no keys: the focus goes on to the control
        // that just had it, or to the one kept.
        if (const HWND lost = reinterpret_cast<HWND>(wParam); lost && IsChild(window_, lost)) {
            control_ = lost;
        }
        Restore();
        return 0;
    case WM_ACTIVATEAPP:
        // Another program gave the foreground back while this window stayed
        // the active one of its thread: no WM_ACTIVATE then, and the focus
        // may have gone. Looked at again once the activation has settled:
        // Wine may send this before the window is active again.
        if (wParam) {
            RestoreLost();
            PostMessageW(window_, WmRestoreLostFocus, 0, 0);
        }
        return std::nullopt;
    case WmRestoreLostFocus:
        RestoreLost();
        return 0;
    default:
        return std::nullopt;
    }
}

void KeptFocus::Remember()
{
    const HWND focus = GetFocus();
    if (focus && IsChild(window_, focus)) {
        control_ = focus;
    }
}

void KeptFocus::Restore()
{
    HWND control = control_;
    if (!control || !IsChild(window_, control) || !IsWindowVisible(control) || !IsWindowEnabled(control)) {
        control = fallback_;
    }
    SetFocus(control);
}

// The window is active and none of its controls has the focus.
void KeptFocus::RestoreLost()
{
    if (GetFocus() == nullptr && GetActiveWindow() == window_) {
        Restore();
    }
}

}  // namespace win32
