#pragma once
// What the controls share: where one goes, how a standard one is made, how a
// control tells its parent. Controls wrap and never own: the parent window
// destroys its children.

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace win32 {

// Each control class says what it is to the user beyond its messages:
//   static constexpr LONG Role;     what a screen reader reads it as
//   static constexpr bool TabStop;  whether the Tab key stops at it
//   void Place(RECT bounds, UINT dpi);  placed again, at a new scale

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

// A common or system control (className) at its place, visible, without a
// text, made with the W function like our own windows.
HWND CreateStandardControl(const wchar_t* className, DWORD style, DWORD exStyle, const ControlPlace& place);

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
