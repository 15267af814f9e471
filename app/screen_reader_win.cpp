#include "app/screen_reader_win.h"

#include "app/form_description.h"
#include "core/mnemonic.h"
#include "win32/accessible.h"

namespace {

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

void DescribeControlsForScreenReaders(PageControlSet& controls)
{
    // The labels are painted by us, so Windows cannot infer the name of the
    // field beside one: the description says which label names it.
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        const ControlDescription& control = PageControls[row];
        win32::AccessibleDescription description;
        description.role = RoleOf(control.kind);
        if (control.namedBy != 0) {
            description.label = controls.WindowWithId(control.namedBy);
        }
        if (control.kind == ControlKind::SpeedButton) {
            description.shortcut = ButtonShortcut(control.caption);
        }
        controls.DescribeForScreenReaders(row, description);
    }
}
