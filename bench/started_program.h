#pragma once
// Starting a program and waiting on it from outside: its process, its
// window, and what that window shows.

#include <windows.h>

#include <optional>
#include <string>

#include "measure_options.h"

constexpr DWORD ShowTimeoutMs = 15000;
constexpr DWORD CloseTimeoutMs = 5000;

// Milliseconds on the performance counter.
double Now();

// Pauses the calling thread for about this many microseconds (Sleep knows
// only whole milliseconds).
void PauseMicroseconds(int microseconds);

// Polls every pollMicroseconds until done() or the timeout; the time it
// became true.
template <typename Done>
std::optional<double> WaitFor(Done done, DWORD timeoutMs, int pollMicroseconds = 1000)
{
    const double start = Now();
    for (;;) {
        if (done()) {
            return Now();
        }
        if (Now() - start > timeoutMs) {
            return std::nullopt;
        }
        PauseMicroseconds(pollMicroseconds);
    }
}

// The window has nothing left to paint, nor has any visible window in it.
bool Painted(HWND window);

// Opaque: not layered, or layered at full opacity.
bool FullyShown(HWND window);

// The descendant of parent with this control id (depth first), or null.
HWND ControlOf(HWND parent, int id);

std::string TextOf(HWND window, DWORD timeoutMs);

// A started program, closed (or, failing that, ended) when the object goes.
class Started {
public:
    Started(const Program& program, const std::string& arguments, const std::string& workFolder);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool Ended() const;

    // Waits until the program first waits for input with nothing left to
    // do: its window made, shown and painted. Its visible window then, or
    // nothing (and why) if it did not start, ended, or did not get there in
    // time.
    HWND WaitUntilIdle(const Program& program, std::string& error) const;

    // WM_CLOSE, and whether the process then ended in time.
    bool Close(HWND window) const;

    HANDLE Process() const { return process_.hProcess; }

private:
    PROCESS_INFORMATION process_{};
    std::string error_;
};
