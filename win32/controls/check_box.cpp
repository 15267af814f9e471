/*
 * Makes a check box that toggles its own mark when clicked.
 */
#include "win32/controls/check_box.h"

#include <commctrl.h>

namespace win32 {

void CheckBox::Create(const ControlPlace& place)
{
    box_ = CreateStandardControl(WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, 0, place);
}

}  // namespace win32
