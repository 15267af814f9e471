#include "app/screen_reader_win.h"

#include <oleacc.h>

#include <utility>
#include <vector>

#include "app/control_ids.h"
#include "app/form_description.h"
#include "app/page_controls_win.h"
#include "core/mnemonic.h"
#include "win32/accessible.h"
#include "win32/error_report.h"

namespace {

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
std::string ButtonShortcut(const char* caption)
{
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
    // The labels are painted by us, so Windows cannot infer the name of the
    // field beside one: the description says which label names it.
    for (const ControlDescription& control : PageControls) {
        const HWND window = controls.Find(control.id);
        if (window == nullptr) {
            continue;
        }
        win32::AccessibleDescription description;
        description.role = RoleOf(control.kind);
        if (control.namedBy != 0) {
            description.label = controls.Find(control.namedBy);
        }
        if (control.kind == ControlKind::SpeedButton) {
            description.shortcut = ButtonShortcut(control.caption);
        }
        win32::DescribeForScreenReaders(window, description);
        // The focus of a combo box is on its edit field: that is what a
        // screen reader announces, so it carries the same name.
        COMBOBOXINFO combo{};
        combo.cbSize = sizeof combo;
        if (control.kind == ControlKind::ComboBox && GetComboBoxInfo(window, &combo) && combo.hwndItem) {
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
