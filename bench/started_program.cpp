/*
 * Starts a program, finds its window and reads from outside what that window shows. Started holds
 * the process handles from construction to destruction, and its methods expect to be used in
 * order: WaitUntilIdle yields the window, which the other functions inspect and Close finally
 * takes. A start that failed is remembered and reported by WaitUntilIdle, so Ended and Close are
 * meant for a process that did start. The clock and the short pause here also drive the polling
 * template in the header.
 */
#include "started_program.h"

namespace {

// The visible top-level window of this class that belongs to the process.
HWND VisibleWindowOf(DWORD processId, const char* windowClass)
{
    HWND window = nullptr;
    // Passing the last window found resumes the search behind it. Windows of the same class may
    // belong to other processes, hence the test of the owner.
    while ((window = FindWindowExA(nullptr, window, windowClass, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

BOOL CALLBACK StopAtUnpainted(HWND child, LPARAM painted)
{
    // Hidden children are passed over, since an update region in them is not painted while they
    // stay hidden. Returning FALSE ends the enumeration at the first unpainted one.
    if (GetUpdateRect(child, nullptr, FALSE) && IsWindowVisible(child)) {
        *reinterpret_cast<bool*>(painted) = false;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

double Now()
{
    // Worked out once, on the first call: a counter of 10,000,000 ticks a second gives 10,000
    // ticks per millisecond.
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

void PauseMicroseconds(int microseconds)
{
    using DelayExecution = LONG(WINAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);
    static const auto delay = reinterpret_cast<DelayExecution>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDelayExecution")));
    if (!delay) {
        // Without the finer call the pause is rounded up, so it does not shrink to zero: 1500
        // microseconds become 2 ms and 250 become 1 ms.
        Sleep(static_cast<DWORD>((microseconds + 999) / 1000));
        return;
    }
    LARGE_INTEGER interval;
    // Negative means relative to now: 250 microseconds become -2500.
    interval.QuadPart = -10LL * microseconds;  // relative, in 100 ns
    delay(FALSE, &interval);
}

bool Painted(HWND window)
{
    if (GetUpdateRect(window, nullptr, FALSE)) {
        return false;
    }
    bool painted = true;
    EnumChildWindows(window, &StopAtUnpainted, reinterpret_cast<LPARAM>(&painted));
    return painted;
}

bool FullyShown(HWND window)
{
    BYTE alpha = 0;
    DWORD flags = 0;
    // A layered window without an alpha value, or whose attributes cannot be read, counts as
    // opaque too.
    if (!(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        !GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) {
        return true;
    }
    return alpha == 255;
}

HWND ControlOf(HWND parent, int id)
{
    // Each child is tested before its own descendants, and those before the next sibling, so with
    // a repeated id the first in that order wins.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) {
            return child;
        }
        if (const HWND inner = ControlOf(child, id)) {
            return inner;
        }
    }
    return nullptr;
}

std::string TextOf(HWND window, DWORD timeoutMs)
{
    // Zeroed beforehand, so a timeout gives an empty string. Longer text is cut to 1023 characters
    // and the terminator.
    char text[1024] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, timeoutMs,
                        nullptr);
    return text;
}

Started::Started(const Program& program, const std::string& arguments, const std::string& workFolder)
{
    // The quotes keep a path with spaces together as the program's name.
    std::string commandLine = "\"" + program.exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workFolder.c_str(),
                        &startup, &process_)) {
        // A constructor returns nothing, so the reason is kept for WaitUntilIdle; the null process
        // handle marks the failed start for it and for the destructor.
        error_ = "CreateProcess failed with error " + std::to_string(GetLastError());
        process_ = {};
    }
}

Started::~Started()
{
    if (!process_.hProcess) {
        return;
    }
    if (!Ended()) {
        TerminateProcess(process_.hProcess, 1);
        // TerminateProcess does not wait for the end it asks for, so the process is given time to
        // be gone before its handles are closed.
        WaitForSingleObject(process_.hProcess, CloseTimeoutMs);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

bool Started::Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }

HWND Started::WaitUntilIdle(const Program& program, std::string& error) const
{
    if (!process_.hProcess) {
        error = error_;
        return nullptr;
    }
    // The system tells when the program's thread first finds its queue empty:
    // every message handled and every window painted, the tab row as the
    // rest. Nothing is asked of the program meanwhile, so the wait costs it
    // nothing.
    const DWORD idle = WaitForInputIdle(process_.hProcess, ShowTimeoutMs);
    if (idle == WAIT_TIMEOUT) {
        error = "the program did not become idle in time";
        return nullptr;
    }
    // The wait can also return because the process ended, so a result of 0 alone does not prove
    // that it still runs.
    if (idle != 0 || Ended()) {
        error = "the program ended before its window showed";
        return nullptr;
    }
    const HWND window = VisibleWindowOf(process_.dwProcessId, program.windowClass.c_str());
    if (!window) {
        error = "the program waited for input with no visible window of class " + program.windowClass;
        return nullptr;
    }
    if (!Painted(window)) {
        error = "the program waited for input with its window not painted";
        return nullptr;
    }
    return window;
}

bool Started::Close(HWND window) const
{
    // Posting returns at once even if the program hangs. It is the end of the process that is
    // awaited, not just the closing of the window.
    PostMessageA(window, WM_CLOSE, 0, 0);
    return WaitForSingleObject(process_.hProcess, CloseTimeoutMs) == WAIT_OBJECT_0;
}
