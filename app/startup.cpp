#include "app/startup.h"

#include <exception>

#include "app/errors.h"

int RunApplication(StartupWindow& window, Platform& platform)
{
    try {
        window.Create();
    } catch (const std::exception& error) {
        // Gone before the report, so that no half-made window is ever seen
        // and the report has no invisible owner.
        window.Destroy();
        platform.ShowMessageBox(ErrorReportText(error.what()), "Tarvelo", MbOk | MbIconError);
        return 1;
    }
    return window.ShowAndRun();
}
