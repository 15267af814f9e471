#include "win32/error_report.h"

#include "core/application.h"
#include "core/errors.h"

namespace win32 {

void ShowErrorReport(HWND window, const std::string& message) noexcept
{
    if (window == nullptr || !IsWindow(window)) {
        return;
    }
    try {
        // Captioned with the application title.
        MessageBoxA(window, ErrorReportText(message).c_str(), ApplicationTitle, MB_OK | MB_ICONERROR);
    } catch (...) {
        // Not even the text could be made (out of memory): nothing more to do.
    }
}

void ReportEscapedError(HWND window, const char* message) noexcept
{
    try {
        ShowErrorReport(window ? GetAncestor(window, GA_ROOT) : nullptr, message);
    } catch (...) {
    }
}

}  // namespace win32
