#pragma once
// The whole-window opacity of a layered window. Where the system gives a
// window no opacity of its own, the window shows opaque and the value set is
// kept here, so that a fade still runs all its steps.

#include <windows.h>

#include <cstdint>

namespace win32 {

class LayeredOpacity {
public:
    // Makes window fully transparent; false when it cannot have an opacity
    // (it then loses its layered style and shows opaque).
    bool Attach(HWND window);
    // The window's own opacity, read back.
    std::uint8_t Get() const;
    void Set(std::uint8_t value);

private:
    HWND window_ = nullptr;
    bool layered_ = false;
    std::uint8_t stored_ = 0;
};

}  // namespace win32
