#pragma once
// What the controls share: where one goes, how a standard one is made, how a
// control tells its parent. Controls wrap and never own: the parent window
// destroys its children.

#include <windows.h>

#include <string>

namespace win32 {

// Where a control goes, what it is called and the font it is made with;
// bounds already scaled. Made with its font, a control is laid out once.
struct ControlPlace {
    HWND parent;
    int id;
    RECT bounds;
    HFONT font = nullptr;
};

// Registers the window classes of our own controls.
void RegisterControlClasses();

// A common or system control (className) at its place, visible.
HWND CreateStandardControl(const char* className, const char* text, DWORD style, DWORD exStyle,
                           const ControlPlace& place);

std::string WindowText(HWND window);  // UTF-8

// Moves and sizes a control; its z-order and activation stay.
void SetBounds(HWND control, const RECT& bounds);

// WM_COMMAND with code to the control's parent.
void SendCommandToParent(HWND control, WORD code);
// WM_NOTIFY with code to the control's parent; the parent's answer.
LRESULT SendNotifyToParent(HWND control, UINT code);

// The font of window and of every window below it.
void SetFontOfTree(HWND window, HFONT font);

}  // namespace win32
