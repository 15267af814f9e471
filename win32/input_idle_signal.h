#pragma once
// A message loop that tells a program watching it (the benchmark) when an
// input has been handled to its end: the first time the loop finds nothing
// left to do after an input (every message handled, every window painted),
// it sets the named event TARVELO_INPUT_IDLE_EVENT. Only where somebody made
// that event before the start: otherwise the loop is GetMessageW and one
// test of a null handle. Header-only, so that the benchmark's own programs
// run the very same loop.

#include <windows.h>

#define TARVELO_INPUT_IDLE_EVENT L"Local\\TarveloInputIdle"

namespace win32 {

class InputIdleSignal {
public:
    InputIdleSignal() : event_(OpenEventW(EVENT_MODIFY_STATE, FALSE, TARVELO_INPUT_IDLE_EVENT)) {}
    ~InputIdleSignal()
    {
        if (event_) {
            CloseHandle(event_);
        }
    }
    InputIdleSignal(const InputIdleSignal&) = delete;
    InputIdleSignal& operator=(const InputIdleSignal&) = delete;

    // GetMessageW for every window of the thread.
    BOOL GetMessage(MSG& msg)
    {
        // A paint or a timer that is due is a message too: the peek finds
        // nothing only when the thread is about to wait.
        if (pending_ && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            SetEvent(event_);
            pending_ = false;
        }
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (event_ && got > 0 && IsInput(msg.message)) {
            pending_ = true;
        }
        return got;
    }

private:
    // Keys (a posted WM_SYSCHAR too), the mouse, and a button's click.
    static bool IsInput(UINT message)
    {
        return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
               (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == BM_CLICK;
    }

    HANDLE event_;
    bool pending_ = false;
};

}  // namespace win32
