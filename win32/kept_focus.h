#pragma once
// The focus of a top-level window's controls kept across activations, as a
// dialog keeps it: the control that had the focus gets it back when the
// window is active again, after a box, the file dialog or another program.

#include <windows.h>

#include <optional>

namespace win32 {

class KeptFocus {
public:
    // window: the top-level window; fallback: the control that takes the
    // focus when the one kept is gone, hidden or disabled, and the one kept
    // to begin with.
    void Attach(HWND window, HWND fallback);

    // Handles the messages that move the window's focus (WM_ACTIVATE,
    // WM_SETFOCUS, WM_ACTIVATEAPP and one posted by itself): the result when
    // the message is done, nothing when the window's default handling is to
    // follow (also for any other message).
    std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Remember();
    void Restore();
    void RestoreLost();

    HWND window_ = nullptr;
    HWND fallback_ = nullptr;
    // The control that had the focus when the window was last deactivated,
    // or when the focus last went to the window itself.
    HWND control_ = nullptr;
};

}  // namespace win32
