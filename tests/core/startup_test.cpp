#include <doctest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/errors.h"
#include "fake_platform.h"

namespace {

// A main window whose making fails as scripted; every step goes into the
// platform's call log, so that the order with the report shows.
class FakeStartupWindow : public StartupWindow {
public:
    explicit FakeStartupWindow(FakePlatform& platform) : platform_(platform) {}

    std::function<void()> failure;  // thrown from Create, if set

    void Create() override
    {
        platform_.calls.push_back("Create");
        if (failure) {
            failure();
        }
    }
    void Destroy() override { platform_.calls.push_back("Destroy"); }

private:
    FakePlatform& platform_;
};

}  // namespace

TEST_CASE("start-up: a window that cannot be made ends the program before anything shows")
{
    struct Case {
        const char* name;
        std::function<void()> failure;
        std::vector<std::string> calls;
        bool made;
    };
    const std::string ErrorBox = "|Tarvelo|16";  // caption, MB_OK | MB_ICONERROR
    const Case cases[] = {
        {"every part made", nullptr, {"Create"}, true},
        {"a control", [] { throw Error("The main window could not be created"); },
         {"Create", "Destroy", "MessageBox The main window could not be created." + ErrorBox}, false},
        {"the fade timer", [] { throw Error("Not enough timers available"); },
         {"Create", "Destroy", "MessageBox Not enough timers available." + ErrorBox}, false},
        {"out of memory", [] { throw std::bad_alloc(); },
         {"Create", "Destroy", "MessageBox std::bad_alloc." + ErrorBox}, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        FakePlatform platform;
        FakeStartupWindow window(platform);
        window.failure = c.failure;
        CHECK(CreateMainWindow(window, platform) == c.made);
        CHECK(platform.calls == c.calls);
    }
}
