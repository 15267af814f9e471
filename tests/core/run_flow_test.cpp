#include <doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/errors.h"
#include "fake_platform.h"
#include "core/game.h"
#include "run/engine_config.h"
#include "run/run_flow.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/game_files.h"

namespace {

const std::string ConfigFolder =
    "C:\\Users\\Gamer\\Documents\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config\\";
const std::string ConfigPath = ConfigFolder + testing::ConfigName;
const std::string BackupPath = ConfigFolder + testing::BackupName;
const std::string OriginalConfig = "[Engine.GameEngine]\r\nbSmoothFrameRate=FALSE\r\nMaxSmoothedFrameRate=62\r\n";
const std::string PatchedConfig = testing::Patched(OriginalConfig);

const std::string DefaultParameters =
    "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768"
    " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup";

// 78 bytes of code page 1252, spelled out byte by byte for the umlauts.
const std::string Question = std::string("Die gew") + char(0xE4) + "hlte Aufl" + char(0xF6) +
                             "sung wird nicht unterst" + char(0xFC) +
                             "tzt. Wollen Sie trotzdem fortfahren?";
// The same text in UTF-8, which the wide message box is given.
const std::string QuestionUtf8 =
    "Die gew\xC3\xA4hlte Aufl\xC3\xB6sung wird nicht unterst\xC3\xBCtzt. Wollen Sie trotzdem fortfahren?";
const std::string QuestionCall = "MessageBox " + QuestionUtf8 + "||52";  // empty caption, MB_YESNO | MB_ICONEXCLAMATION
const std::string GameInCurrentFolder = "C:\\Games\\UT3\\UT3Demo.exe";

// A path's length in UTF-16 code units, as Windows counts it.
std::size_t WindowsUnits(const std::string& utf8)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return units;
}

// One launcher session: the game in the current directory, a clean engine
// configuration, the window's default settings and the 1024 x 768 display.
struct Session {
    FakePlatform platform;
    std::string dialogFileName;  // the open dialog's FileName, kept between Runs
    EngineConfigSession engineConfig;
    BenchmarkSettings settings{"DM-HeatRay_bot", "1024x768", 12, 60, false};

    Session()
    {
        platform.files[GameExecutableName] = "game";
        platform.files[ConfigPath] = OriginalConfig;
    }

    void Run()
    {
        RunBenchmark(platform, engineConfig, dialogFileName, [this] {
            platform.calls.push_back("ReadSettings");
            return settings;
        });
    }

    // Index of the first call starting with prefix, or -1.
    int IndexOf(const std::string& prefix) const
    {
        const auto& calls = platform.calls;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].rfind(prefix, 0) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    bool Called(const std::string& prefix) const { return IndexOf(prefix) >= 0; }

    std::vector<std::string> Launches() const { return platform.CallsStartingWith("StartGame"); }
    std::vector<std::string> Questions() const { return platform.CallsStartingWith("MessageBox"); }
};

std::string LaunchCall(const std::string& file, const std::string& parameters = DefaultParameters)
{
    return "StartGame " + file + "|" + parameters;
}

}  // namespace

TEST_CASE("the question text is the 78 bytes of code page 1252, shown as the same letters in UTF-8")
{
    CHECK(Question.size() == 78);
    CHECK(Utf8FromCp1252(Question) == QuestionUtf8);
}

TEST_CASE("a Run patches the configuration, then asks, then launches")
{
    Session s;
    s.settings.resolution = "1280x1024";
    s.Run();

    const std::string parameters =
        "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1280 -ResY=1024"
        " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup";
    CHECK(s.Questions() == std::vector<std::string>{QuestionCall});
    CHECK(s.Launches() == std::vector<std::string>{LaunchCall(GameInCurrentFolder, parameters)});

    const int located = s.IndexOf("FileExists UT3Demo.exe");
    const int read = s.IndexOf("ReadSettings");
    const int backedUp = s.IndexOf("MoveFile " + ConfigFolder + testing::TempName + " -> " + BackupPath);
    const int patched = s.IndexOf("ReplaceFile " + ConfigPath);
    const int asked = s.IndexOf("MessageBox");
    const int launched = s.IndexOf("StartGame");
    // Before the game is looked for, only the look for a game that an ended
    // Tarvelo left running (there is no backup of ours here).
    const std::vector<std::string> first(s.platform.calls.begin(), s.platform.calls.begin() + std::max(located, 0));
    CHECK(first == std::vector<std::string>{"GetSpecialFolder 5", "FileExists " + BackupPath});
    CHECK(located < read);
    CHECK(read < backedUp);
    CHECK(backedUp < patched);
    CHECK(patched < asked);
    CHECK(asked < launched);
    CHECK(s.platform.files[ConfigPath] == PatchedConfig);
    CHECK(s.platform.files[BackupPath] == OriginalConfig);
}

TEST_CASE("the answer No launches nothing and leaves the configuration patched")
{
    Session s;
    s.settings.resolution = "1280x1024";
    s.platform.messageBoxAnswer = 7;  // IDNO
    s.Run();

    CHECK(s.Questions().size() == 1);
    CHECK(s.Launches().empty());
    CHECK(s.platform.files[ConfigPath] == PatchedConfig);
    CHECK(s.platform.files[BackupPath] == OriginalConfig);
}

TEST_CASE("only a resolution strictly greater than the display asks")
{
    struct Case {
        ScreenSize screen;
        const char* resolution;
        int answer;
        bool asks;
        bool launches;
    };
    const int No = 7;
    const int Cancel = 2;
    const Case cases[] = {
        {{1024, 768}, "1024x768", No, false, true},
        {{1024, 768}, "800x600", No, false, true},
        {{1280, 800}, "1280x800", No, false, true},
        {{1024, 768}, "1025x768", No, true, false},
        {{1024, 768}, "1024x769", No, true, false},
        {{1280, 800}, "1280x1024", No, true, false},
        {{1280, 800}, "1280x1024", IdYes, true, true},
        {{1280, 800}, "1280x1024", Cancel, true, false},
        {{1920, 1080}, "1280x1024", No, false, true},
        // The width already asks: the malformed height is never converted.
        {{1024, 768}, "2000xabc", No, true, false},
        {{1024, 768}, "2000xabc", IdYes, true, true},
        // Converted as the platform always did: hex and blanks are numbers too.
        {{1024, 768}, "$400x 768", No, false, true},
        {{1024, 768}, "-1x-1", No, false, true},
    };
    for (const auto& c : cases) {
        CAPTURE(c.resolution);
        CAPTURE(c.screen.width);
        CAPTURE(c.screen.height);
        CAPTURE(c.answer);
        Session s;
        s.platform.screen = c.screen;
        s.platform.messageBoxAnswer = c.answer;
        s.settings.resolution = c.resolution;

        CHECK_NOTHROW(s.Run());
        CHECK(s.Questions().size() == (c.asks ? 1u : 0u));
        CHECK(s.Launches().size() == (c.launches ? 1u : 0u));
    }
}

TEST_CASE("a width or height that is no number ends the Run after the patch")
{
    struct Case {
        const char* resolution;
        const char* message;
    };
    const Case cases[] = {
        {"", "'' is not a valid integer value"},  // no resolution selected
        {"1024xabc", "'abc' is not a valid integer value"},
        {"1024x", "'' is not a valid integer value"},
        {"1024X768", "'1024X768' is not a valid integer value"},
        {"1024x768x", "'768x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.resolution);
        Session s;
        s.settings.resolution = c.resolution;

        CHECK_THROWS_WITH_AS(s.Run(), c.message, EConvertError);
        CHECK(s.Called("ReplaceFile " + ConfigPath));
        CHECK(s.platform.files[ConfigPath] == PatchedConfig);
        CHECK(s.Questions().empty());
        CHECK(s.Launches().empty());
    }
}

TEST_CASE("a failed backup or patch ends the Run before anything is composed")
{
    struct Case {
        const char* name;
        std::set<std::string> FakePlatform::*failing;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"read-only", &FakePlatform::readOnly, ConfigPath, "Unable to write to " + ConfigPath},
        {"replace fails", &FakePlatform::failReplace, ConfigPath, "Unable to write to " + ConfigPath},
        {"the backup cannot be written", &FakePlatform::failCreate, ConfigFolder + testing::TempName,
         "Unable to back up " + ConfigPath},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Session s;
        s.settings.resolution = "1280x1024";  // would ask, were it reached
        (s.platform.*c.failing).insert(c.path);

        std::string message;
        try {
            s.Run();
        } catch (const Error& e) {
            message = e.what();
        }
        // The system's reason follows after a colon.
        CHECK(message.rfind(c.message + ": ", 0) == 0);
        CHECK(s.platform.files[ConfigPath] == OriginalConfig);
        CHECK_FALSE(s.Called("GetScreenSize"));
        CHECK(s.Questions().empty());
        CHECK(s.Launches().empty());
    }
}

TEST_CASE("a missing configuration is neither backed up nor written, and the game still starts")
{
    Session s;
    s.platform.files.erase(ConfigPath);
    s.Run();

    CHECK(s.Called("FileExists " + ConfigPath));
    CHECK_FALSE(s.Called("CopyFile"));
    CHECK_FALSE(s.Called("ReplaceFile"));
    CHECK(s.platform.files.count(ConfigPath) == 0);
    CHECK(s.platform.files.count(BackupPath) == 0);
    CHECK(s.Launches() == std::vector<std::string>{LaunchCall(GameInCurrentFolder)});
}

TEST_CASE("the executable: the relative name, else the dialog's choice, else the earlier one")
{
    struct Case {
        const char* name;
        bool gameInCurrentDirectory;
        const char* earlierChoice;  // the dialog's FileName before the Run
        const char* dialogChoice;   // empty: the user cancels
        bool dialogShown;
        const char* newCurrentDirectory;  // empty: not changed
        const char* launched;             // empty: nothing launched
    };
    const Case cases[] = {
        {"game present", true, "", "", false, "", GameInCurrentFolder.c_str()},
        {"game present after an earlier choice", true, "D:\\Old\\UT3Demo.exe", "", false, "",
         GameInCurrentFolder.c_str()},
        {"first choice", false, "", "D:\\UT3 Demo\\Binaries\\UT3Demo.exe", true,
         "D:\\UT3 Demo\\Binaries\\", "D:\\UT3 Demo\\Binaries\\UT3Demo.exe"},
        {"a new choice", false, "D:\\Old\\UT3Demo.exe", "E:\\New\\UT3Demo.exe", true, "E:\\New\\",
         "E:\\New\\UT3Demo.exe"},
        {"a choice at a drive's root", false, "", "C:\\UT3Demo.exe", true, "C:\\", "C:\\UT3Demo.exe"},
        {"a choice without a folder", false, "", "UT3Demo.exe", true, "", "UT3Demo.exe"},
        {"cancel after an earlier choice", false, "D:\\Old\\UT3Demo.exe", "", true, "",
         "D:\\Old\\UT3Demo.exe"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Session s;
        if (!c.gameInCurrentDirectory) {
            s.platform.files.erase(GameExecutableName);
        }
        s.dialogFileName = c.earlierChoice;
        s.platform.dialogChoice = c.dialogChoice;
        s.Run();

        // The dialog's file-name field starts with its present FileName.
        CHECK(s.platform.CallsStartingWith("OpenDialog") ==
              (c.dialogShown ? std::vector<std::string>{std::string("OpenDialog ") + c.earlierChoice}
                             : std::vector<std::string>{}));
        CHECK(s.platform.CallsStartingWith("SetCurrentDirectory") ==
              (*c.newCurrentDirectory
                   ? std::vector<std::string>{std::string("SetCurrentDirectory ") + c.newCurrentDirectory}
                   : std::vector<std::string>{}));
        CHECK(s.Launches() == std::vector<std::string>{LaunchCall(c.launched)});
        // The dialog is done with before the settings are read.
        CHECK(s.IndexOf("OpenDialog") < s.IndexOf("ReadSettings"));
        CHECK(s.platform.files[ConfigPath] == PatchedConfig);
    }
}

TEST_CASE("cancelling the first dialog ends the Run quietly")
{
    Session s;
    s.platform.files.erase(GameExecutableName);
    s.Run();

    // Nothing read, patched, asked or launched: not even the shell with an empty name.
    const std::vector<std::string> expected = {"GetSpecialFolder 5", "FileExists " + BackupPath,
                                               "FileExists UT3Demo.exe", "OpenDialog "};
    CHECK(s.platform.calls == expected);
    CHECK(s.platform.files[ConfigPath] == OriginalConfig);
    CHECK(s.platform.files.count(BackupPath) == 0);
    CHECK(s.dialogFileName.empty());
}

TEST_CASE("a window that closes while the Run waits in a box ends the Run there")
{
    struct Case {
        const char* name;
        bool inDialog;  // else in the resolution question
        const char* dialogChoice;
        int answer;
    };
    const int No = 7;
    const Case cases[] = {
        {"the dialog, then a choice", true, "E:\\New\\UT3Demo.exe", IdYes},
        {"the dialog, then a cancel after an earlier choice", true, "", IdYes},
        {"the question, then Yes", false, "", IdYes},
        {"the question, then No", false, "", No},
        {"the question, ended with its owner", false, "", 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Session s;
        s.dialogFileName = "D:\\Old\\UT3Demo.exe";
        s.Run();  // the game in the current directory: patched, launched
        REQUIRE(s.platform.files.count(BackupPath) == 1);
        s.platform.gameRunning = false;  // and ended

        if (c.inDialog) {
            s.platform.files.erase(GameExecutableName);
        } else {
            s.settings.resolution = "1280x1024";  // larger than the display: asks
        }
        s.platform.dialogChoice = c.dialogChoice;
        s.platform.messageBoxAnswer = c.answer;
        std::size_t callsAtClose = 0;
        const auto closeWindow = [&] {
            // What the window's close does, in the middle of the modal box.
            RestoreEngineConfig(s.platform);
            s.platform.mainWindowExists = false;
            callsAtClose = s.platform.calls.size();
        };
        (c.inDialog ? s.platform.whileDialogOpen : s.platform.whileMessageBoxOpen) = closeWindow;
        s.platform.calls.clear();
        CHECK_NOTHROW(s.Run());

        REQUIRE(callsAtClose > 0);
        // Nothing after the close: no control read, no backup, no patch, no
        // question, no launch, no change of the current directory.
        CHECK(s.platform.calls.size() == callsAtClose);
        CHECK(s.platform.files[ConfigPath] == OriginalConfig);
        CHECK(s.platform.files.count(BackupPath) == 0);
        CHECK(s.platform.currentDirectory == "C:\\Games\\UT3\\");
        CHECK(s.Launches().empty());
    }
}

TEST_CASE("after a choice in the dialog, the next Run finds the game by its relative name")
{
    const std::string chosen = "D:\\Games\\UT3 Demo\\Binaries\\UT3Demo.exe";
    Session s;
    s.platform.files.erase(GameExecutableName);
    s.platform.dialogChoice = chosen;
    s.Run();

    CHECK(s.dialogFileName == chosen);
    CHECK(s.platform.currentDirectory == "D:\\Games\\UT3 Demo\\Binaries\\");
    CHECK(s.Launches() == std::vector<std::string>{LaunchCall(chosen)});

    // The game has ended, and the current directory now holds it.
    s.platform.gameRunning = false;
    s.platform.files[GameExecutableName] = "game";
    s.platform.calls.clear();
    s.Run();

    CHECK_FALSE(s.Called("OpenDialog"));
    CHECK(s.Launches() == std::vector<std::string>{LaunchCall(chosen)});
    CHECK(s.dialogFileName == chosen);
}

TEST_CASE("the composed parameters reach the shell unchanged")
{
    struct Case {
        const char* name;
        BenchmarkSettings settings;
        const char* parameters;
    };
    const Case cases[] = {
        {"defaults", {"DM-HeatRay_bot", "1024x768", 12, 60, false}, DefaultParameters.c_str()},
        {"sound on", {"DM-HeatRay_bot", "1024x768", 12, 60, true},
         "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768"
         " -unattended -novsync -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {"no level selected", {"", "800x600", 12, 60, false},
         "?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=60 -ResX=800 -ResY=600"
         " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
        {"fly-through, negative bots", {"vCTF-Suspense_fly", "640x480", -3, 200, true},
         "vCTF-Suspense?causeevent=FlyThrough?quickstart=1?nocustomchars=1?numplay=0 -seconds=200"
         " -ResX=640 -ResY=480 -unattended -novsync -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Session s;
        s.settings = c.settings;
        s.Run();

        CHECK(s.Questions().empty());
        CHECK(s.Launches() == std::vector<std::string>{LaunchCall(GameInCurrentFolder, c.parameters)});
    }
}

TEST_CASE("while the game of the last Run runs, Run starts nothing and changes nothing")
{
    Session s;
    s.Run();
    REQUIRE(s.Launches().size() == 1);
    const auto files = s.platform.files;
    s.platform.calls.clear();

    s.Run();
    CHECK(s.platform.calls == std::vector<std::string>{"PlayRefusalSound"});
    CHECK(s.platform.files == files);

    s.platform.gameRunning = false;  // the game has ended: Run works again
    s.Run();
    CHECK(s.Launches().size() == 1);
}

TEST_CASE("a game that cannot start is reported with the system's reason")
{
    Session s;
    s.platform.startFailure = "UT3Demo.exe is not a valid Win32 application.";
    std::string error;
    try {
        s.Run();
    } catch (const Error& e) {
        error = e.what();
    }
    CHECK(error == "Unable to start " + GameInCurrentFolder + ": UT3Demo.exe is not a valid Win32 application.");
    // Patched like a Run answered with No: the close puts it back.
    CHECK(s.platform.files[ConfigPath] == PatchedConfig);
    CHECK_FALSE(s.platform.GameRunning());
}

TEST_CASE("a Documents folder past what the game can be given: the Run says so before the game starts")
{
    const auto folder = [](std::size_t units, const std::string& letter) {
        std::string path = "C:\\";
        while (WindowsUnits(path) < units) {
            path += letter;
        }
        return path + "\\";
    };
    struct Case {
        const char* name;
        std::string documents;
        bool told;
    };
    const Case cases[] = {
        {"259 characters", folder(259, "D"), false},
        {"260 characters", folder(260, "D"), true},
        {"259 characters of two bytes each in UTF-8", folder(259, "\xC5\x81"), false},
        {"130 characters beyond the BMP (two units each)", folder(260, "\xF0\x9F\x8E\xAE"), true},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        Session s;
        s.platform.documents = c.documents;
        s.platform.files.clear();
        s.platform.files[GameExecutableName] = "game";
        const std::string config = c.documents + GameConfigSubfolder + testing::ConfigName;
        s.platform.files[config] = OriginalConfig;
        s.Run();
        CHECK(s.platform.files[config] == PatchedConfig);
        const int notice = s.IndexOf(
            "MessageBox The game may read another configuration than the one Tarvelo has set its entry in: the path "
            "of your Documents folder is longer than 259 characters, and the game may be given another "
            "folder.|Tarvelo|48");
        CHECK((notice >= 0) == c.told);
        CHECK(s.Called("StartGame"));
        if (c.told) {
            CHECK(notice < s.IndexOf("StartGame"));
        }
    }

    SUBCASE("the window closed while the notice is open: no game starts")
    {
        Session s;
        s.platform.documents = folder(300, "D");
        s.platform.files.clear();
        s.platform.files[GameExecutableName] = "game";
        s.platform.files[s.platform.documents + GameConfigSubfolder + testing::ConfigName] =
            OriginalConfig;
        s.platform.whileMessageBoxOpen = [&] { s.platform.mainWindowExists = false; };
        s.Run();
        CHECK_FALSE(s.Called("StartGame"));
    }
}
