#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "win32/accessible.h"
#include "win32/controls/control.h"

namespace win32 {

// An editable drop-down list whose typing completes to the first item that
// starts with what was typed.
class ComboBox {
public:
    ComboBox() = default;
    // Its edit field's procedure holds the object's address.
    ComboBox(const ComboBox&) = delete;
    ComboBox& operator=(const ComboBox&) = delete;

    // The height in place.bounds is the closed box's; the list drops down
    // eight rows. Its height is fitted to place.font before the items go in.
    static constexpr LONG Role = ROLE_SYSTEM_COMBOBOX;
    static constexpr bool TabStop = true;

    void Create(const ControlPlace& place, std::span<const char* const> items, int selected, UINT dpi);
    HWND hwnd() const { return combo_; }
    // What a screen reader reads the box as, from now on. Its edit field,
    // which has the focus and is what is announced, reads as a text of the
    // same name.
    void DescribeForScreenReaders(const AccessibleDescription& description);

    // The text of the selected item, or "" when none is selected.
    std::string SelectedItemText() const;
    // -1 selects nothing and empties the edit field.
    void SetSelectedIndex(int index);
    // Places the box and its dropped list again, at this scale.
    void Place(RECT closed, UINT dpi);
    // The closed box takes its height from the font, which does not scale in
    // step with the layout: its field is adjusted until the box is that high.
    void FitClosedHeight(int height);

private:
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    LRESULT EditMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

    HWND combo_ = nullptr;
    AccessibleDescription field_;  // what its edit field reads as
};

}  // namespace win32
