/*
 * Opacity lives in the window itself while layered_ is true; otherwise Set and Get only pass a
 * value through stored_, so Attach must come first.
 */
#include "win32/layered_opacity.h"

namespace win32 {

bool LayeredOpacity::Attach(HWND window)
{
    window_ = window;
    stored_ = 0;
    layered_ = SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA) != FALSE;
    if (!layered_) {
        // A window that keeps WS_EX_LAYERED without ever getting its attributes is not drawn at
        // all.
        SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    }
    return layered_;
}

std::uint8_t LayeredOpacity::Get() const
{
    BYTE alpha = 0;
    DWORD flags = 0;
    if (layered_ && GetLayeredWindowAttributes(window_, nullptr, &alpha, &flags) && (flags & LWA_ALPHA)) {
        return alpha;
    }
    return stored_;
}

void LayeredOpacity::Set(std::uint8_t value)
{
    if (layered_) {
        SetLayeredWindowAttributes(window_, 0, value, LWA_ALPHA);
    } else {
        stored_ = value;
    }
}

}  // namespace win32
