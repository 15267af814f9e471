#pragma once
// Replaces this exe's import slots of a system function by name, for as long
// as the object lives. The adapters are linked into win32_tests.exe, so their
// calls to the system go through these slots: a test can watch the order of
// those calls, or make the system refuse one, without changing the adapters.

#include <windows.h>

#include <utility>
#include <vector>

namespace testing {

class ImportHook {
public:
    // Every slot that imports `function` by that name, from any DLL, at load
    // time or delay-loaded, now calls `replacement`.
    ImportHook(const char* function, void* replacement);
    ~ImportHook();
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

private:
    std::vector<std::pair<void**, void*>> replaced_;  // slot, what it held
};

// The function as the DLL exports it: what a replacement calls to do the real work.
template <typename Function>
Function SystemFunction(const char* dll, const char* function)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryA(dll), function)));
}

}  // namespace testing
