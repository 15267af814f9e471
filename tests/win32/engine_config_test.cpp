/*
 * Runs the patching and restoring of the engine configuration against real files through
 * win32::Win32Platform. A test points Documents at a temporary folder, writes a configuration,
 * lets a Run patch it with a backup and a record beside it, then closes and compares bytes and
 * folder listings. GameConfig holds that setup for tests written out by hand, while RealDisk
 * offers the same folder to the shared scenarios. Tests of long paths, a missing Documents folder
 * and other spellings of its path build their own setup. In each of them the relocation has to be
 * in place before the platform is asked for Documents.
 */
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "run/engine_config.h"
#include "run/journal.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/engine_config_scenarios.h"
#include "tests/support/game_files.h"
#include "tests/support/run_error.h"
#include "tests/support/symbolic_link.h"
#include "tests/win32/test_folders.h"
#include "win32/win32_platform.h"

using testing::ListFolder;
using testing::ReadBytes;
using testing::WriteBytes;

namespace {

// Holds a second key and a second section with CRLF line ends, so a comparison of the whole text
// also shows whether the neighbours of the patched entry survived.
const std::string Clean =
    "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nCacheSizeMegs=32\r\n\r\n[Core.System]\r\nPaths=..\\Engine\r\n";
// Has to stay below Clean: objects at namespace scope in one file are initialised in the order of
// their definitions.
const std::string Patched = testing::Patched(Clean);

using Names = std::vector<std::string>;
// Compared as a whole with a folder listing, so a single leftover, such as a temporary file or a
// record, fails the check.
const Names OnlyConfig{"UTEngine.ini"};
// Our backup comes with the record that marks it as ours.
const Names ConfigAndBackup = testing::SortedNames({"UTEngine.ini", testing::BackupName, testing::RecordName});

// The game's configuration folder under a Documents folder relocated to a
// temporary folder with spaces in its path, reached through the program's
// own Platform.
struct GameConfig {
    // The order of the members matters: relocated and folder read documents.path(), and config,
    // backup and record read folder. Destruction runs backwards, so the relocation ends before the
    // folder it points to goes.
    testing::TempFolder documents{"Documents of a gamer"};
    testing::RelocatedDocuments relocated{documents.path()};
    std::string folder = documents.path() + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
    std::string config = folder + "\\UTEngine.ini";
    std::string backup = folder + "\\" + testing::BackupName;
    std::string record = folder + "\\" + testing::RecordName;
    win32::Win32Platform platform;

    // Makes the folder only; a test writes the configuration itself, and may put a backup and a
    // record there first.
    GameConfig() { testing::MakeFolders(folder); }

    Names Files() const { return ListFolder(folder); }

    // The error a Run ends with, or "" when it ends normally.
    std::string Run() { return ErrorOfRun(platform); }
    // Receives the platform but no session of the Run, so what the restore knows about an earlier
    // patch has to reach it through the platform.
    RestoreOutcome Close() { return RestoreEngineConfig(platform); }
};

// The configuration folder on disk, under a relocated Documents folder.
class RealDisk : public scenarios::Disk {
public:
    Platform& platform() override { return platform_; }
    std::string ConfigPath() override { return folder_ + "\\UTEngine.ini"; }
    // Sets up the folder a scenario starts from. An empty optional means that the folder does not
    // exist, which differs from an existing folder without entries; Observe reports in the same
    // terms.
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
            // Set only after the bytes are written, because a read-only file cannot be opened for
            // writing.
            if (e.readOnly) {
                REQUIRE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
            }
            // Holds are for files: without FILE_FLAG_BACKUP_SEMANTICS CreateFileA does not open a
            // directory. A read-only entry cannot have the FullShare hold either, since that one
            // asks for write access and the REQUIRE below would fail.
            if (e.hold != scenarios::Hold::None) {
                // Another program's handle: without delete sharing, or
                // reading and writing while sharing everything.
                const bool full = e.hold == scenarios::Hold::FullShare;
                // Even the handle that shares nothing is opened for reading, because Observe may
                // have to read the file through it.
                const DWORD access = full ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
                const DWORD share = full ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                    : e.hold == scenarios::Hold::ReadShared ? FILE_SHARE_READ
                                                                            : 0;
                win32::UniqueFile hold(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
                REQUIRE(hold);
                // Kept open beyond Arrange, until Release or the end of the disk; otherwise the
                // hold would end before the scenario acts.
                holds_[e.name] = std::move(hold);
            }
        }
    }
    // Rewrites the file under its own name instead of moving a new one there. The share mode has
    // to admit the read and write access that a FullShare holder already has, or the open fails
    // with a sharing violation.
    void WriteConfig(const std::string& bytes) override
    {
        // As the game saves it, beside a holder that shares everything.
        const win32::UniqueFile file(CreateFileW(testing::Utf16(ConfigPath()).c_str(), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        REQUIRE(file);
        REQUIRE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        // WriteFile may report success with fewer bytes than asked for, so the count is checked as
        // well.
        REQUIRE(written == bytes.size());
    }
    void Release() override { holds_.clear(); }
    // Reads the folder back in the form Arrange takes: nullopt for no folder, otherwise an entry
    // for each name with its bytes and its read-only and directory flags. Holds are not reported.
    scenarios::Folder Observe() override
    {
        if (GetFileAttributesA(folder_.c_str()) == INVALID_FILE_ATTRIBUTES) {
            // Nothing at all may have been made on the way to it either.
            const auto made = ListFolder(documents_.path());
            if (made.empty()) {
                return std::nullopt;
            }
            // A result with an entry differs from nullopt, so a scenario that expects no folder
            // fails and the entry's name tells what was made.
            return std::vector<scenarios::Entry>{scenarios::File("made in Documents: " + made.front(), "")};
        }
        std::vector<scenarios::Entry> entries;
        for (const auto& name : ListFolder(folder_)) {
            const std::string path = folder_ + "\\" + name;
            const DWORD attributes = GetFileAttributesA(path.c_str());
            scenarios::Entry e{name, "", (attributes & FILE_ATTRIBUTE_READONLY) != 0,
                               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
            // For a directory the bytes stay empty.
            if (!e.directory) {
                auto bytes = ReadBytes(path);
                if (!bytes && holds_.count(name)) {
                    bytes = ReadThrough(holds_.at(name).get());  // it shares nothing, but we hold it
                }
                // The marker keeps a file that could not be read apart from an empty one, whose
                // bytes are "".
                e.bytes = bytes ? *bytes : "<unreadable>";
            }
            entries.push_back(e);
        }
        return entries;
    }

private:
    // Declared before the members that use its path, and destroyed after them.
    testing::TempFolder documents_{"Documents of a gamer"};
    testing::RelocatedDocuments relocated_{documents_.path()};
    std::string folder_ = documents_.path() + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
    win32::Win32Platform platform_;
    // The last member, so it is destroyed first: the handles close before the temporary folder
    // that contains the files is taken down.
    std::map<std::string, win32::UniqueFile> holds_;  // by name

    // Reads the whole file through a handle that is already open, for files that a second open
    // cannot reach.
    static std::optional<std::string> ReadThrough(HANDLE file)
    {
        // The position belongs to the handle and stays where the last read left it, so a second
        // Observe would get nothing without the rewind.
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        std::string bytes;
        char buffer[4096];
        DWORD read = 0;
        // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop; a failed
        // read ends it too, with the bytes gathered so far.
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            bytes.append(buffer, read);
        }
        return bytes;
    }
};

}  // namespace

TEST_CASE("on disk: the engine configuration scenarios")
{
    // Passes a factory rather than one disk, because every call makes a RealDisk with its own
    // temporary folder and no holds.
    scenarios::PlayAll([] { return std::make_unique<RealDisk>(); });
}

TEST_CASE("on disk: a Run and the close bring the configuration back byte for byte")
{
    // doctest runs the test case from the top for each SUBCASE, so both start from a fresh folder
    // and a first Run of their own.
    GameConfig g;
    WriteBytes(g.config, Clean);

    CHECK(g.Run() == "");
    CHECK(ReadBytes(g.config) == Patched);
    // The one place that spells out the names a user finds beside the
    // configuration, and the record's first line, which names the backup;
    // every other test takes them from tests/support/game_files.h.
    CHECK(g.Files() == Names{"UTEngine.ini", "UTEngine.ini.bak", "UTEngine.ini.tarvelo"});
    CHECK(ReadBytes(g.folder + "\\UTEngine.ini.bak") == Clean);
    const auto record = ReadBytes(g.folder + "\\UTEngine.ini.tarvelo");
    REQUIRE(record);
    CHECK(record->starts_with("UTEngine.ini.bak beside this file is Tarvelo's backup of UTEngine.ini.\r\n"));

    SUBCASE("one Run, then the close")
    {
        g.Close();
        CHECK(ReadBytes(g.config) == Clean);
        CHECK(g.Files() == OnlyConfig);
    }
    SUBCASE("a second Run keeps the first backup; the game's changes stay at the close")
    {
        // At the second Run the configuration is already patched, so a new backup would hold
        // Patched instead of Clean. The added section rules out a restore that merely moves the
        // backup back, since that would lose it.
        WriteBytes(g.config, Patched + "[Written.ByTheGame]\r\nX=1\r\n");
        CHECK(g.Run() == "");
        CHECK(ReadBytes(g.backup) == Clean);
        g.Close();
        CHECK(ReadBytes(g.config) == Clean + "[Written.ByTheGame]\r\nX=1\r\n");
        CHECK(g.Files() == OnlyConfig);
    }
}

TEST_CASE("bad input: the configuration held open by another program")
{
    GameConfig g;
    WriteBytes(g.config, Clean);

    SUBCASE("shared for reading only: no patch, and the backup made for it is taken back")
    {
        // Sharing for reading lets the backup be copied but refuses the write, so the failure
        // comes after the backup has been made.
        const win32::UniqueFile reader(
            CreateFileA(g.config.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(reader);
        CHECK(ErrorAsExpected(g.Run(), "EIniFileException: Unable to write to " + g.config));
        CHECK(ReadBytes(g.config) == Clean);
        CHECK(g.Files() == OnlyConfig);
        // A close after a failed Run finds nothing to undo and must leave the folder as it is.
        g.Close();
        CHECK(g.Files() == OnlyConfig);
        CHECK(ReadBytes(g.config) == Clean);
    }
    SUBCASE("shared for reading only, with a backup of an earlier Run and the entry as it was")
    {
        WriteBytes(g.backup, Clean);
        // The digest is taken from the same bytes the backup was just given, so record and backup
        // belong together; the three optional fields stay empty.
        WriteBytes(g.record, JournalText(Journal{DigestOf(Clean), g.config, std::nullopt, std::nullopt, std::nullopt}));
        const win32::UniqueFile reader(
            CreateFileA(g.config.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        // The reader stays open to the end of the subcase, so the close must succeed without
        // writing to the configuration.
        REQUIRE(reader);
        CHECK(ErrorAsExpected(g.Run(), "EIniFileException: Unable to write to " + g.config));
        // Nothing of ours to undo in the configuration: the backup just goes.
        CHECK(g.Close() == RestoreOutcome::Restored);
        CHECK(g.Files() == OnlyConfig);
    }
    SUBCASE("shared for nothing: not even a backup, so no patch")
    {
        // A share mode of 0 refuses even a second open for reading, so the copy already fails and
        // the message is about the backup, not about writing.
        const win32::UniqueFile exclusive(
            CreateFileA(g.config.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(exclusive);
        CHECK(ErrorAsExpected(g.Run(), "Error: Unable to back up " + g.config));
        CHECK(g.Files() == OnlyConfig);
        g.Close();
        CHECK(g.Files() == OnlyConfig);
    }
    // Stands outside the subcases because their handles are closed by now; the exclusive one would
    // have kept this read from opening the file.
    CHECK(ReadBytes(g.config) == Clean);
}

TEST_CASE("on disk: a configuration that is a symbolic link stays one; the file it points to is patched and restored")
{
    GameConfig g;
    testing::TempFolder dotfiles{"dotfiles"};
    const std::string target = dotfiles / "ut3-engine.ini";
    WriteBytes(target, Clean);
    const testing::SymbolicLink link(g.config, target);
    REQUIRE(link.Made());
    // The target's own path goes through LinkTarget too, so both sides of the later comparisons
    // are spelled the same way.
    const std::string resolved = testing::LinkTarget(target);
    REQUIRE(testing::LinkTarget(g.config) == resolved);

    CHECK(g.Run() == "");
    CHECK(ReadBytes(target) == Patched);
    // A new file moved onto the link's name would leave an ordinary file there, and the path would
    // no longer lead to the target.
    CHECK(testing::LinkTarget(g.config) == resolved);
    // The backup lies beside the link, not beside the file it points to; the listing of dotfiles
    // at the end checks the other side.
    CHECK(ReadBytes(g.backup) == Clean);

    // Each pass enters one of the two subcases and then shares the checks below; the empty subcase
    // is the pass in which expected stays Clean.
    std::string expected = Clean;
    SUBCASE("nobody else wrote") {}
    SUBCASE("the game wrote through the link")
    {
        WriteBytes(g.config, Patched + "[Game]\r\nSaved=1\r\n");
        expected = Clean + "[Game]\r\nSaved=1\r\n";
    }
    CHECK(g.Close() == RestoreOutcome::Restored);
    CHECK(ReadBytes(target) == expected);
    CHECK(testing::LinkTarget(g.config) == resolved);
    CHECK(g.Files() == OnlyConfig);
    CHECK(ListFolder(dotfiles.path()) == Names{"ut3-engine.ini"});
}

TEST_CASE("bad input: a 10 MB configuration")
{
    GameConfig g;
    std::string rest;
    // The product is unsigned and wraps at 2^32, which gives values of varied length: 1 gives
    // 2654435761, 2 gives 1013904226. The loop stops with the first section that reaches 10 MB.
    for (int i = 0; rest.size() < 10 * 1024 * 1024; ++i) {
        rest += "[Section" + std::to_string(i) + "]\r\nKey=" + std::to_string(i * 2654435761u) + "\r\n\r\n";
    }
    const std::string before = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n" + rest;
    const std::string after = testing::Patched(before);
    WriteBytes(g.config, before);

    CHECK(g.Run() == "");
    // The comparison is reduced to a bool so that a failure does not print two texts of 10 MB.
    CHECK(bool(ReadBytes(g.config) == after));
    CHECK(bool(ReadBytes(g.backup) == before));
    g.Close();
    CHECK(bool(ReadBytes(g.config) == before));
    CHECK(g.Files() == OnlyConfig);
}

TEST_CASE("bad input: configuration paths longer than MAX_PATH are patched and restored")
{
    // Documents itself fits in MAX_PATH. With 190 characters the configuration
    // fits too, but not its temporary file; with 240 neither does.
    for (const std::size_t documentsLength : {std::size_t{190}, std::size_t{240}}) {
        CAPTURE(documentsLength);
        testing::TempFolder top{"long path"};
        // The names add up to the wanted length: top, a backslash, 100 times L, a backslash and
        // the rest in M. With a top of 60 characters and a length of 190 that leaves 28 M. The top
        // must be shorter than 88 characters for the 190 case, as the subtraction is unsigned.
        const std::string documents = top.path() + "\\" + std::string(100, 'L') + "\\" +
                                      std::string(documentsLength - top.path().size() - 102, 'M');
        REQUIRE(documents.size() == documentsLength);
        testing::MakeFolders(documents);
        testing::RelocatedDocuments relocated{documents};
        const std::string folder = documents + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
        const std::string config = folder + "\\UTEngine.ini";
        // The folders below Documents take 48 characters and "\UTEngine.ini" takes 13. The
        // configuration is therefore 251 characters long in the first round and 301 in the second,
        // against a MAX_PATH of 260.
        REQUIRE(config.size() == documentsLength + 61);
        // CreateDirectoryW makes one level at a time. The search starts behind the backslash that
        // follows Documents, so the first prefix is the one ending in "My Games" and the last the
        // one ending in "UTGame".
        for (std::size_t i = documents.size(); (i = folder.find('\\', i + 1)) != std::string::npos;) {
            CreateDirectoryW(testing::LongPath(folder.substr(0, i)).c_str(), nullptr);
        }
        // No backslash follows the last name, so the loop leaves this folder out.
        CreateDirectoryW(testing::LongPath(folder).c_str(), nullptr);
        // The "\\?\" prefix lifts the MAX_PATH limit, but such a path must be absolute and written
        // with backslashes.
        WriteBytes("\\\\?\\" + config, Clean);

        win32::Win32Platform platform;
        CHECK(platform.GetSpecialFolder(CsidlPersonal) == documents + "\\");
        CHECK(ErrorOfRun(platform) == "");
        CHECK(ReadBytes("\\\\?\\" + config) == Patched);
        CHECK(ListFolder(folder) == ConfigAndBackup);
        WriteBytes("\\\\?\\" + config, Patched + "[Game]\r\nSaved=1\r\n");
        CHECK(RestoreEngineConfig(platform) == RestoreOutcome::Restored);
        CHECK(ReadBytes("\\\\?\\" + config) == Clean + "[Game]\r\nSaved=1\r\n");
        CHECK(ListFolder(folder) == OnlyConfig);  // no backup, no temporary file
    }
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
    // Required, because otherwise the subcases would work in the directory the tests were started
    // from.
    REQUIRE(SetCurrentDirectoryA(current.path().c_str()));

    win32::Win32Platform platform;
    const std::string folder = platform.GetSpecialFolder(CsidlPersonal);
    CHECK(folder == current.path() + "\\");

    SUBCASE("no configuration there: nothing is written anywhere")
    {
        EngineConfigSession session;
        BackupAndPatchEngineConfig(platform, session);
        RestoreEngineConfig(platform);
        CHECK(ListFolder(current.path()).empty());
        CHECK(ListFolder(top.path()).empty());
    }
    SUBCASE("a configuration below the current directory: patched and restored")
    {
        // Here config names the folder, not the file as in the other tests.
        const std::string config = current.path() + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
        testing::MakeFolders(config);
        WriteBytes(config + "\\UTEngine.ini", Clean);
        EngineConfigSession session;
        BackupAndPatchEngineConfig(platform, session);
        CHECK(ReadBytes(config + "\\UTEngine.ini") == Patched);
        RestoreEngineConfig(platform);
        CHECK(ReadBytes(config + "\\UTEngine.ini") == Clean);
        CHECK(ListFolder(config) == OnlyConfig);
        CHECK(ListFolder(top.path()).empty());
    }
    // Has to run before the temporary folders go: Windows does not remove a directory that is the
    // current one of a process.
    SetCurrentDirectoryA(saved);
}

namespace {

// Under Wine, a share \\server\share is the folder dosdevices\unc\server\share
// of the prefix: made for the test and removed with it. Empty where the
// prefix is not known (not under Wine).
class NetworkShare {
public:
    // Leaves server_ empty when there is no share to make; Path and the destructor take that as
    // the sign that nothing was set up.
    NetworkShare()
    {
        wchar_t prefix[MAX_PATH + 1] = {};
        const DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
        // The call gives 0 for a variable that is not set or is empty, and the size it would need
        // when the buffer is too short. A prefix that does not begin with "/" is no Unix path.
        if (length == 0 || length > MAX_PATH || prefix[0] != L'/') {
            return;
        }
        std::string unc = "Z:" + testing::Utf8(prefix);
        std::replace(unc.begin(), unc.end(), '/', '\\');
        unc_ = unc + "\\dosdevices\\unc";
        // The process id keeps two test runs at the same time from sharing, and removing, one
        // folder.
        server_ = "tarvelo-test-" + std::to_string(GetCurrentProcessId());
        // Must be asked before MakeFolders, which makes the unc folder if it is not there.
        hadUnc_ = GetFileAttributesW(testing::Utf16(unc_).c_str()) != INVALID_FILE_ATTRIBUTES;
        testing::MakeFolders(unc_ + "\\" + server_ + "\\share");
    }
    ~NetworkShare()
    {
        if (!server_.empty()) {
            testing::RemoveTree(unc_ + "\\" + server_);
            if (!hadUnc_) {
                // RemoveDirectoryW takes only an empty folder, so one that another test run still
                // uses stays.
                RemoveDirectoryW(testing::Utf16(unc_).c_str());
            }
        }
    }
    // A copy would remove the same folders a second time.
    NetworkShare(const NetworkShare&) = delete;
    NetworkShare& operator=(const NetworkShare&) = delete;

    // "\\server\share", or empty.
    std::string Path() const { return server_.empty() ? "" : "\\\\" + server_ + "\\share"; }

private:
    std::string unc_;
    std::string server_;
    bool hadUnc_ = false;
};

}  // namespace

TEST_CASE("the Documents folder in any form the registry holds: found whole, patched and restored")
{
    testing::TempFolder top{"documents forms"};
    // Each name stays below the 255 characters a file system allows for one, while the two
    // together pass MAX_PATH.
    const std::string longName = top.path() + "\\" + std::string(150, 'L') + "\\" + std::string(150, 'M');
    const NetworkShare share;
    struct Case {
        const char* name;
        std::string documents;  // the folder, whole
        std::string value;      // as the registry holds it
    };
    std::string slashes = top / "Docs";
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    std::vector<Case> cases = {
        {"a \".\" in it", top / "Docs", top.path() + "\\.\\Docs"},
        {"a folder and \"..\" in it", top / "Docs", top.path() + "\\x\\..\\Docs"},
        {"a doubled backslash", top / "Docs", top.path() + "\\\\Docs"},
        {"forward slashes", top / "Docs", slashes},
        {"longer than MAX_PATH", longName, longName},
        {"longer than MAX_PATH, with \"..\" in it", longName,
         top.path() + "\\" + std::string(150, 'L') + "\\x\\..\\" + std::string(150, 'M')},
    };
    if (!share.Path().empty()) {
        // As folder redirection gives it.
        cases.push_back({"on a network share", share.Path() + "\\Docs", share.Path() + "\\Docs"});
        cases.push_back({"on a network share, with \".\" in it", share.Path() + "\\Docs", share.Path() + "\\.\\Docs"});
    } else {
        MESSAGE("not under Wine: no network share to relocate the Documents folder to");
    }
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        const std::string folder = c.documents + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
        // Starting at 3 skips the backslash of "C:\". On a share the first prefix is "\\server",
        // which cannot be made; the results are not checked, so that and folders already there do
        // no harm.
        for (std::size_t i = folder.find('\\', 3); i != std::string::npos; i = folder.find('\\', i + 1)) {
            CreateDirectoryW(testing::LongPath(folder.substr(0, i)).c_str(), nullptr);
        }
        CreateDirectoryW(testing::LongPath(folder).c_str(), nullptr);
        const std::string config = folder + "\\UTEngine.ini";
        // The "\\?\" form of a share is "\\?\UNC\server\share".
        const std::string reach = config.rfind("\\\\", 0) == 0 ? "\\\\?\\UNC\\" + config.substr(2) : "\\\\?\\" + config;
        WriteBytes(reach, Clean);
        testing::RelocatedDocuments relocated{c.value};

        win32::Win32Platform platform;
        // Expects the folder written out whole, not the value the registry holds: "\x\..\Docs" has
        // to come back as "\Docs".
        CHECK(platform.GetSpecialFolder(CsidlPersonal) == c.documents + "\\");
        CHECK(ErrorOfRun(platform) == "");
        CHECK(ReadBytes(reach) == Patched);
        CHECK(ListFolder(folder) == ConfigAndBackup);
        WriteBytes(reach, Patched + "[Game]\r\nSaved=1\r\n");
        CHECK(RestoreEngineConfig(platform) == RestoreOutcome::Restored);
        CHECK(ReadBytes(reach) == Clean + "[Game]\r\nSaved=1\r\n");
        CHECK(ListFolder(folder) == OnlyConfig);
        // Several cases use the same Docs folder, so it is removed for the next one to start
        // without files.
        testing::RemoveTree(c.documents);
    }
}
