#pragma once

#include <windows.h>

#include "win32/accessible.h"
#include "win32/controls/control.h"

namespace win32 {

// A standard check box; this one has no caption of its own.
class CheckBox {
public:
    static constexpr LONG Role = ROLE_SYSTEM_CHECKBUTTON;
    static constexpr bool TabStop = true;

    void Create(const ControlPlace& place);
    void Place(RECT bounds, UINT /*dpi*/) { SetBounds(box_, bounds); }
    HWND hwnd() const { return box_; }
    // What a screen reader reads it as, from now on.
    void DescribeForScreenReaders(const AccessibleDescription& description)
    {
        win32::DescribeForScreenReaders(box_, description);
    }
    bool Checked() const { return SendMessageW(box_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

private:
    HWND box_ = nullptr;
};

}  // namespace win32
