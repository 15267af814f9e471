#include "app/screen_reader_win.h"

#include <oleacc.h>

#include <utility>
#include <vector>

#include "app/control_ids.h"
#include "app/layout.h"
#include "core/mnemonic.h"
#include "win32/accessible.h"
#include "win32/error_report.h"

namespace {

// A control, its role, and the label that names it (0: its own text).
struct Described {
    int id;
    LONG role;
    int label;
};

// The labels are painted by us, so Windows cannot infer the name of the
// field beside one; each names its field here. Spin edits read as spin
// buttons, the About text as static text.
constexpr Described Controls[] = {
    {IdLbLevel, ROLE_SYSTEM_STATICTEXT, 0},
    {IdComboBox1, ROLE_SYSTEM_COMBOBOX, IdLbLevel},
    {IdSpeedButton1, ROLE_SYSTEM_PUSHBUTTON, 0},
    {IdSpeedButton2, ROLE_SYSTEM_PUSHBUTTON, 0},
    {IdSpeedButton3, ROLE_SYSTEM_PUSHBUTTON, 0},
    {IdLabel1, ROLE_SYSTEM_STATICTEXT, 0},
    {IdSeBots, ROLE_SYSTEM_SPINBUTTON, IdLabel1},
    {IdLabel2, ROLE_SYSTEM_STATICTEXT, 0},
    {IdSeTime, ROLE_SYSTEM_SPINBUTTON, IdLabel2},
    {IdLbAufloesung, ROLE_SYSTEM_STATICTEXT, 0},
    {IdComboBox2, ROLE_SYSTEM_COMBOBOX, IdLbAufloesung},
    {IdLabel3, ROLE_SYSTEM_STATICTEXT, 0},
    {IdCbSound, ROLE_SYSTEM_CHECKBUTTON, IdLabel3},
    {IdLbAbout, ROLE_SYSTEM_STATICTEXT, 0},
};

// The form's controls by id, gathered in one walk of the window tree: a walk
// costs a trip to the window system per window that has children, and every
// control would otherwise need one of its own.
class ControlsById {
public:
    explicit ControlsById(HWND form) { EnumChildWindows(form, &Add, reinterpret_cast<LPARAM>(this)); }

    // The first window in the walk with that id, as GetDlgItem would give
    // among siblings; nullptr when there is none.
    HWND Find(int id) const
    {
        for (const auto& [windowId, window] : windows_) {
            if (windowId == id) {
                return window;
            }
        }
        return nullptr;
    }

private:
    static BOOL CALLBACK Add(HWND window, LPARAM self)
    {
        return win32::CallbackBoundary(window, FALSE, [&] {
            reinterpret_cast<ControlsById*>(self)->windows_.emplace_back(GetDlgCtrlID(window), window);
            return TRUE;
        });
    }

    std::vector<std::pair<int, HWND>> windows_;
};

// The Alt letter of a button works while its page is shown, unless a page
// caption has the same letter: the pages' letters come first.
std::string ButtonShortcut(HWND button)
{
    char caption[64] = {};
    GetWindowTextA(button, caption, sizeof caption);
    const char letter = AccelCharOf(caption);
    for (const char* page : PageCaptions) {
        if (letter == AccelCharOf(page)) {
            return {};
        }
    }
    return AltShortcutOf(caption);
}

}  // namespace

void DescribeControlsForScreenReaders(HWND form)
{
    const ControlsById controls(form);
    for (const Described& control : Controls) {
        const HWND window = controls.Find(control.id);
        if (window == nullptr) {
            continue;
        }
        win32::AccessibleDescription description;
        description.role = control.role;
        if (control.label != 0) {
            description.label = controls.Find(control.label);
        }
        if (control.role == ROLE_SYSTEM_PUSHBUTTON) {
            description.shortcut = ButtonShortcut(window);
        }
        win32::DescribeForScreenReaders(window, description);
        // The focus of a combo box is on its edit field: that is what a
        // screen reader announces, so it carries the same name.
        COMBOBOXINFO combo{};
        combo.cbSize = sizeof combo;
        if (control.role == ROLE_SYSTEM_COMBOBOX && GetComboBoxInfo(window, &combo) && combo.hwndItem) {
            description.role = ROLE_SYSTEM_TEXT;
            win32::DescribeForScreenReaders(combo.hwndItem, description);
        }
    }
    // A page reads as its tab's caption, so that what has the focus is
    // announced with the page it is on.
    for (int i = 0; i < PageCount; ++i) {
        if (const HWND page = controls.Find(IdPage0 + i)) {
            win32::AccessibleDescription description;
            description.role = ROLE_SYSTEM_PROPERTYPAGE;
            description.name = PageCaptions[i];
            win32::DescribeForScreenReaders(page, description);
        }
    }
    if (const HWND tabs = controls.Find(IdTabbedNotebook1)) {
        win32::DescribeTabsForScreenReaders(tabs);
    }
}
