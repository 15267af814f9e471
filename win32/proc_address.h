#pragma once
// A function of a DLL that older Windows versions may lack, typed: null when
// the module or the function is not there.

#include <windows.h>

namespace win32 {

template <typename F>
F GetProc(HMODULE module, const char* name)
{
    if (!module) {
        return nullptr;
    }
    // Through void(*)(): the one cast from FARPROC that every compiler accepts quietly.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace win32
