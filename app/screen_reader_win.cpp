#include "app/screen_reader_win.h"

#include <oleacc.h>

#include "app/control_ids.h"
#include "app/layout.h"
#include "core/mnemonic.h"
#include "win32/accessible.h"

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

struct FindById {
    int id;
    HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<FindById*>(param);
    if (GetDlgCtrlID(window) != search->id) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// Controls sit on the pages, at any depth below the form.
HWND Find(HWND form, int id)
{
    FindById search{id, nullptr};
    EnumChildWindows(form, &MatchId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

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
    for (const Described& control : Controls) {
        const HWND window = Find(form, control.id);
        if (window == nullptr) {
            continue;
        }
        win32::AccessibleDescription description;
        description.role = control.role;
        if (control.label != 0) {
            description.label = Find(form, control.label);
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
        if (const HWND page = Find(form, IdPage0 + i)) {
            win32::AccessibleDescription description;
            description.role = ROLE_SYSTEM_PROPERTYPAGE;
            description.name = PageCaptions[i];
            win32::DescribeForScreenReaders(page, description);
        }
    }
    if (const HWND tabs = Find(form, IdTabbedNotebook1)) {
        win32::DescribeTabsForScreenReaders(tabs);
    }
}
