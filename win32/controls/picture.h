#pragma once

#include <windows.h>

#include "win32/controls/control.h"
#include "win32/unique.h"
#include "win32/window.h"

namespace win32 {

// Shows a bitmap at its top-left corner; the rest shows the parent's colour.
class Picture : public Window {
public:
    void Create(const ControlPlace& place);
    void SetBitmap(UniqueBitmap bitmap, SIZE size);
    // The parent panel's bottom bevel line crosses this control's area.
    void SetBevelRow(int row, int height)
    {
        bevelRow_ = row;
        bevelHeight_ = height;
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UniqueBitmap bitmap_;
    SIZE size_{};
    int bevelRow_ = -1;
    int bevelHeight_ = 1;
};

}  // namespace win32
