#pragma once

#include <windows.h>

#include "win32/controls/control.h"

namespace win32 {

// A standard check box; this one has no caption of its own.
class CheckBox {
public:
    void Create(const ControlPlace& place);
    HWND hwnd() const { return box_; }
    bool Checked() const { return SendMessageA(box_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

private:
    HWND box_ = nullptr;
};

}  // namespace win32
