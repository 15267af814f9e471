#include <doctest.h>

#include "info/results_folder.h"
#include "fake_platform.h"

TEST_CASE("Result opens Explorer on the statistics folder, once per click")
{
    FakePlatform platform;
    platform.documents = "C:\\Users\\Jo Ann\\My Documents\\";

    OpenResultsFolder(platform);
    OpenResultsFolder(platform);

    // Owned by the main window, no verb, the path inside quotes unchanged,
    // SW_SHOW; nothing else is asked of the system (no game, no earlier Run).
    const std::string request =
        "ShellExecute main|(null)|explorer|"
        "/e,\"C:\\Users\\Jo Ann\\My Documents\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Stats\\\"|5";
    const std::vector<std::string> expected = {"GetSpecialFolder 5", request,
                                               "GetSpecialFolder 5", request};
    CHECK(platform.calls == expected);
}
