#include "win32/error_report.h"

#include "core/application.h"
#include "core/errors.h"
#include "win32/text.h"

namespace win32 {

namespace {

void ShowBox(HWND owner, const std::string& message) noexcept
{
    try {
        // Captioned with the application title.
        MessageBoxW(owner, Widen(ErrorReportText(message)).c_str(), Widen(ApplicationTitle).c_str(),
                    MB_OK | MB_ICONERROR);
    } catch (...) {
        // Not even the text could be made (out of memory): nothing more to do.
    }
}

}  // namespace

void ShowErrorReport(HWND window, const std::string& message) noexcept
{
    if (window == nullptr || !IsWindow(window)) {
        return;
    }
    ShowBox(window, message);
}

void ShowErrorReportWithoutWindow(const std::string& message) noexcept
{
    ShowBox(nullptr, message);
}

void ReportEscapedError(HWND window, const char* message) noexcept
{
    try {
        ShowErrorReport(window ? GetAncestor(window, GA_ROOT) : nullptr, message);
    } catch (...) {
    }
}

}  // namespace win32
