#pragma once
// What screen readers read of a control through Active Accessibility. The
// system's standard object knows the controls' places, states and focus but
// not what our owner-drawn labels name, nor (under Wine) any role but
// "client": the control answers WM_GETOBJECT with an object of its own that
// gives the name and role and leaves everything else to the standard object.

#include <windows.h>

#include <string>

namespace win32 {

// Who names a control: a fixed name, else the label beside it, else its own
// text. Names are the texts as shown, without the "&" of an Alt letter.
struct AccessibleDescription {
    LONG role = 0;              // ROLE_SYSTEM_...
    HWND label = nullptr;       // the label whose text names the control
    std::string name;           // a fixed name, when not empty
    std::string shortcut;       // e.g. "Alt+R"; empty: none
};

// From now on the control answers screen readers with this description.
// Roles with more to say: a push button or check box presses on its default
// action (only while it is shown); a check box reports its check; combo
// boxes, spin buttons and texts give their text as the value.
bool DescribeForScreenReaders(HWND control, const AccessibleDescription& description);

// A tab control whose children are its tabs, each named by its caption and
// with its Alt letter as the shortcut; the default action selects the tab
// as the arrow keys do.
bool DescribeTabsForScreenReaders(HWND tabControl);

}  // namespace win32
