#include <doctest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "run/engine_config.h"
#include "tests/support/engine_config_scenarios.h"
#include "tests/support/run_error.h"
#include "tests/win32/test_folders.h"
#include "win32/win32_platform.h"

using testing::ListFolder;
using testing::ReadBytes;
using testing::WriteBytes;

namespace {

const std::string Clean =
    "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nCacheSizeMegs=32\r\n\r\n[Core.System]\r\nPaths=..\\Engine\r\n";
const std::string Patched =
    "[Engine.GameEngine]\r\nbSmoothFrameRate=True\r\nCacheSizeMegs=32\r\n\r\n[Core.System]\r\nPaths=..\\Engine\r\n";

using Names = std::vector<std::string>;
const Names OnlyConfig{"UTEngine.ini"};
const Names ConfigAndBackup{"UTEngine.ini", "UTEngine.ini.bak"};

// The game's configuration folder under a Documents folder relocated to a
// temporary folder with spaces in its path, reached through the program's
// own Platform.
struct GameConfig {
    testing::TempFolder documents{"Documents of a gamer"};
    testing::RelocatedDocuments relocated{documents.path()};
    std::string folder = documents.path() + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
    std::string config = folder + "\\UTEngine.ini";
    std::string backup = folder + "\\UTEngine.ini.bak";
    std::string temp = folder + "\\UTEngine.ini.tarvelo-tmp";
    win32::Win32Platform platform;

    GameConfig() { testing::MakeFolders(folder); }

    Names Files() const { return ListFolder(folder); }

    // The error a Run ends with, or "" when it ends normally.
    std::string Run() { return ErrorOfRun(platform); }
    void Close() { RestoreEngineConfig(platform); }
};

// The configuration folder on disk, under a relocated Documents folder.
class RealDisk : public scenarios::Disk {
public:
    Platform& platform() override { return platform_; }
    std::string ConfigPath() override { return folder_ + "\\UTEngine.ini"; }
    void Arrange(const scenarios::Folder& folder) override
    {
        if (!folder) {
            return;
        }
        testing::MakeFolders(folder_);
        for (const auto& e : *folder) {
            const std::string path = folder_ + "\\" + e.name;
            if (e.directory) {
                REQUIRE(CreateDirectoryA(path.c_str(), nullptr));
            } else {
                WriteBytes(path, e.bytes);
            }
            if (e.readOnly) {
                REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
            }
        }
    }
    scenarios::Folder Observe() override
    {
        if (GetFileAttributesA(folder_.c_str()) == INVALID_FILE_ATTRIBUTES) {
            // Nothing at all may have been made on the way to it either.
            const auto made = ListFolder(documents_.path());
            if (made.empty()) {
                return std::nullopt;
            }
            return std::vector<scenarios::Entry>{scenarios::File("made in Documents: " + made.front(), "")};
        }
        std::vector<scenarios::Entry> entries;
        for (const auto& name : ListFolder(folder_)) {
            const std::string path = folder_ + "\\" + name;
            const DWORD attributes = GetFileAttributesA(path.c_str());
            scenarios::Entry e{name, "", (attributes & FILE_ATTRIBUTE_READONLY) != 0,
                               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
            if (!e.directory) {
                const auto bytes = ReadBytes(path);
                e.bytes = bytes ? *bytes : "<unreadable>";
            }
            entries.push_back(e);
        }
        return entries;
    }

private:
    testing::TempFolder documents_{"Documents of a gamer"};
    testing::RelocatedDocuments relocated_{documents_.path()};
    std::string folder_ = documents_.path() + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
    win32::Win32Platform platform_;
};

}  // namespace

TEST_CASE("on disk: the engine configuration scenarios")
{
    scenarios::PlayAll([] { return std::make_unique<RealDisk>(); });
}

TEST_CASE("on disk: a Run and the close bring the configuration back byte for byte")
{
    GameConfig g;
    WriteBytes(g.config, Clean);

    CHECK(g.Run() == "");
    CHECK(ReadBytes(g.config) == Patched);
    CHECK(ReadBytes(g.backup) == Clean);
    CHECK(g.Files() == ConfigAndBackup);

    SUBCASE("one Run, then the close")
    {
        g.Close();
        CHECK(ReadBytes(g.config) == Clean);
        CHECK(g.Files() == OnlyConfig);
    }
    SUBCASE("a second Run keeps the first backup; the game's changes are dropped at the close")
    {
        WriteBytes(g.config, Patched + "[Written.ByTheGame]\r\nX=1\r\n");
        CHECK(g.Run() == "");
        CHECK(ReadBytes(g.backup) == Clean);
        g.Close();
        CHECK(ReadBytes(g.config) == Clean);
        CHECK(g.Files() == OnlyConfig);
    }
}

TEST_CASE("bad input: the configuration held open by another program")
{
    GameConfig g;
    WriteBytes(g.config, Clean);

    SUBCASE("shared for reading only: no patch, and the backup made for it is taken back")
    {
        const win32::UniqueFile reader(
            CreateFileA(g.config.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(reader);
        CHECK(g.Run() == "EIniFileException: Unable to write to " + g.config);
        CHECK(ReadBytes(g.config) == Clean);
        CHECK(g.Files() == OnlyConfig);
        g.Close();
        CHECK(g.Files() == OnlyConfig);
        CHECK(ReadBytes(g.config) == Clean);
    }
    SUBCASE("shared for reading only, with a backup of an earlier Run: both stay until it lets go")
    {
        WriteBytes(g.backup, Clean);
        win32::UniqueFile reader(
            CreateFileA(g.config.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(reader);
        CHECK(g.Run() == "EIniFileException: Unable to write to " + g.config);
        g.Close();
        CHECK(g.Files() == ConfigAndBackup);

        reader.reset();
        g.Close();
        CHECK(ReadBytes(g.config) == Clean);
        CHECK(g.Files() == OnlyConfig);
    }
    SUBCASE("shared for nothing: not even a backup, so no patch")
    {
        const win32::UniqueFile exclusive(
            CreateFileA(g.config.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(exclusive);
        CHECK(g.Run() == "Error: Unable to back up " + g.config);
        CHECK(g.Files() == OnlyConfig);
        g.Close();
        CHECK(g.Files() == OnlyConfig);
    }
    CHECK(ReadBytes(g.config) == Clean);
}

TEST_CASE("bad input: a 10 MB configuration")
{
    GameConfig g;
    std::string rest;
    for (int i = 0; rest.size() < 10 * 1024 * 1024; ++i) {
        rest += "[Section" + std::to_string(i) + "]\r\nKey=" + std::to_string(i * 2654435761u) + "\r\n\r\n";
    }
    const std::string before = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n" + rest;
    const std::string after = "[Engine.GameEngine]\r\nbSmoothFrameRate=True\r\n" + rest;
    WriteBytes(g.config, before);

    CHECK(g.Run() == "");
    CHECK(bool(ReadBytes(g.config) == after));
    CHECK(bool(ReadBytes(g.backup) == before));
    g.Close();
    CHECK(bool(ReadBytes(g.config) == before));
    CHECK(g.Files() == OnlyConfig);
}

TEST_CASE("bad input: a configuration path of 300 characters is out of reach and left alone")
{
    // Documents itself fits in MAX_PATH; the configuration below it does not,
    // and the ANSI file functions cannot see it.
    testing::TempFolder top{"long path"};
    const std::string documents = top.path() + "\\" + std::string(120, 'L') + "\\" +
                                  std::string(240 - top.path().size() - 122, 'M');
    REQUIRE(documents.size() == 240);
    testing::MakeFolders(documents);
    testing::RelocatedDocuments relocated{documents};
    const std::string folder = documents + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
    const std::string config = folder + "\\UTEngine.ini";
    REQUIRE(config.size() == 301);
    for (std::size_t i = documents.size(); (i = folder.find('\\', i + 1)) != std::string::npos;) {
        CreateDirectoryW(testing::LongPath(folder.substr(0, i)).c_str(), nullptr);
    }
    CreateDirectoryW(testing::LongPath(folder).c_str(), nullptr);
    {
        const win32::UniqueFile file(CreateFileW(testing::LongPath(config).c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_ALWAYS, 0, nullptr));
        REQUIRE(file);
        DWORD written = 0;
        WriteFile(file.get(), Clean.data(), static_cast<DWORD>(Clean.size()), &written, nullptr);
    }

    win32::Win32Platform platform;
    CHECK(platform.GetSpecialFolder(CsidlPersonal) == documents + "\\");
    BackupAndPatchEngineConfig(platform);
    RestoreEngineConfig(platform);

    const win32::UniqueFile file(CreateFileW(testing::LongPath(config).c_str(), GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
    REQUIRE(file);
    std::string bytes(4096, '\0');
    DWORD read = 0;
    ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    CHECK(bytes == Clean);
    WIN32_FIND_DATAW entry{};
    int names = 0;
    const HANDLE find = FindFirstFileW((testing::LongPath(folder) + L"\\*").c_str(), &entry);
    REQUIRE(find != INVALID_HANDLE_VALUE);
    do {
        ++names;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    CHECK(names == 3);  // ".", ".." and UTEngine.ini: no backup, no temporary file
}

TEST_CASE("bad input: the Documents folder unavailable")
{
    // Documents points at a folder that does not exist (a removed drive or a
    // deleted folder): the shell cannot give it, so the current directory
    // stands in. A configuration there is the one used; none is created.
    testing::TempFolder top{"no documents"};
    const std::string missing = top.path() + "\\Removed Drive\\Documents";
    testing::RelocatedDocuments relocated{missing};
    testing::TempFolder current{"current directory"};
    char saved[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    REQUIRE(SetCurrentDirectoryA(current.path().c_str()));

    win32::Win32Platform platform;
    const std::string folder = platform.GetSpecialFolder(CsidlPersonal);
    CHECK(folder == current.path() + "\\");

    SUBCASE("no configuration there: nothing is written anywhere")
    {
        BackupAndPatchEngineConfig(platform);
        RestoreEngineConfig(platform);
        CHECK(ListFolder(current.path()).empty());
        CHECK(ListFolder(top.path()).empty());
    }
    SUBCASE("a configuration below the current directory: patched and restored")
    {
        const std::string config = current.path() + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
        testing::MakeFolders(config);
        WriteBytes(config + "\\UTEngine.ini", Clean);
        BackupAndPatchEngineConfig(platform);
        CHECK(ReadBytes(config + "\\UTEngine.ini") == Patched);
        RestoreEngineConfig(platform);
        CHECK(ReadBytes(config + "\\UTEngine.ini") == Clean);
        CHECK(ListFolder(config) == OnlyConfig);
        CHECK(ListFolder(top.path()).empty());
    }
    SetCurrentDirectoryA(saved);
}
