#include "app/startup.h"

#include <exception>

#include "core/application.h"
#include "core/errors.h"

bool CreateMainWindow(StartupWindow& window, UserInterface& ui)
{
    try {
        window.Create();
        return true;
    } catch (const std::exception& error) {
        // Gone before the report, so that no half-made window is ever seen
        // and the report has no invisible owner.
        window.Destroy();
        ui.ShowMessageBox(ErrorReportText(error.what()), ApplicationTitle, MbOk | MbIconError);
    }
    return false;
}
