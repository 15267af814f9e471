#pragma once

#include <windows.h>

#include "win32/controls/control.h"
#include "win32/unique.h"
#include "win32/window.h"

namespace win32 {

// A frame with a raised bevel one (scaled) pixel wide.
class Panel : public Window {
public:
    void Create(const ControlPlace& place);
    void SetBevelWidth(int width) { bevel_ = width; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int bevel_ = 1;
};

}  // namespace win32
