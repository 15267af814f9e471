#pragma once
// What screen readers read of a control through Active Accessibility. The
// system's standard object knows the controls' places, states and focus but
// not what our owner-drawn labels name, nor (under Wine) any role but
// "client": the control answers WM_GETOBJECT with an object of its own that
// gives the name and role and leaves everything else to the standard object.
// Our own control classes answer in their window procedures, from a
// description they hold; a system control is subclassed for it.

#include <windows.h>

#include <string>

namespace win32 {

// Who names a control: a fixed name, else the label beside it, else its own
// text. Names are the texts as shown, without the "&" of an Alt letter.
struct AccessibleDescription {
    LONG role = 0;              // ROLE_SYSTEM_...; 0: not described, the standard object answers
    HWND label = nullptr;       // the label whose text names the control
    std::string name;           // a fixed name, when not empty
    std::string shortcut;       // e.g. "Alt+R"; empty: none
};

// The answer of a control to WM_GETOBJECT: for its client area, an object
// that reads as this description; else 0, and the window's default answers.
// Roles with more to say: a push button or check box presses on its default
// action (only while it is shown); a check box reports its check; combo
// boxes, spin buttons and texts give their text as the value.
LRESULT AnswerScreenReader(HWND control, WPARAM wParam, LPARAM lParam, const AccessibleDescription& description);

// The same for a system control, whose window procedure is not ours: from
// now on it answers with this description.
bool DescribeForScreenReaders(HWND control, const AccessibleDescription& description);

// The answer of a tab control to WM_GETOBJECT: an object whose children are
// its tabs, each named by its caption and with its Alt letter as the
// shortcut; the default action selects the tab as the arrow keys do.
LRESULT AnswerScreenReaderForTabs(HWND tabControl, WPARAM wParam, LPARAM lParam);

}  // namespace win32
