#pragma once
// The default error report, and the boundary that keeps C++ exceptions from
// ever unwinding through a Windows frame: in the 32-bit build (DWARF unwind
// tables) an exception that reaches user32 ends the process.

#include <windows.h>

#include <exception>
#include <string>

namespace win32 {

// A modal box captioned with the application title that shows the message
// (with its full stop), an error icon and OK, owned by window. Shown only
// while window exists: once the main window is gone there is no one left to
// tell, and the program is ending.
void ShowErrorReport(HWND window, const std::string& message) noexcept;
// The same box with no owner, for what goes wrong after the window has gone
// (the configuration put back once the game has ended).
void ShowErrorReportWithoutWindow(const std::string& message) noexcept;

// The default error report for what escaped a procedure of window: owned by
// window's top-level window.
void ReportEscapedError(HWND window, const char* message) noexcept;

// Runs body and returns its result. Whatever it throws goes to the default
// error report instead of on into the caller, which is Windows; fallback is
// returned then. Wrap every procedure and callback that Windows calls.
template <typename Result, typename Body>
Result CallbackBoundary(HWND window, Result fallback, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& error) {
        ReportEscapedError(window, error.what());
    } catch (...) {
        ReportEscapedError(window, "Unexpected error");
    }
    return fallback;
}

}  // namespace win32
