/*
 * Tests the file functions of win32/files.h against real files in temporary folders, comparing
 * results, bytes and whole folder listings so that leftovers show up as well. Obstacles are set up
 * with attributes, with open handles of various share modes, and with a small full drive. The
 * tests of GetSpecialFolder relocate Documents or change the current directory, and one hides
 * SHGetFolderPathW by hooking GetProcAddress. Handles that share nothing have to be closed before
 * a test reads the file back.
 */
#include <doctest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "tests/support/game_files.h"
#include "tests/support/small_drive.h"
#include "tests/support/symbolic_link.h"
#include "tests/win32/import_hooks.h"
#include "tests/win32/test_folders.h"
#include "win32/files.h"

using testing::ListFolder;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

namespace {

// The length is given because the text contains a zero byte at which a plain literal would end: 19
// + 2 + 22 + 2 characters for the two lines, then three bytes, make 48. Those bytes show whether a
// function treats the file as text.
const std::string Content = std::string("[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n\0\xE9\xFF", 48);

// GetProcAddress as the adapters meet it while SHGetFolderPathW is hidden:
// the Documents folder must then come from the known-folder call alone.
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
// Has to be set before the hook is installed, since the replacement passes on to it every name but
// one.
GetProcAddressFn systemGetProcAddress = nullptr;

FARPROC WINAPI WithoutShellFolderPath(HMODULE module, LPCSTR name)
{
    // A name, not an ordinal (those fit in the low word).
    if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF && std::string(name) == "SHGetFolderPathW") {
        // Fails as the real function does, with a null result and the matching error code.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return systemGetProcAddress(module, name);
}

}  // namespace

TEST_CASE("FileExists and IsReadOnly: a directory is no file")
{
    TempFolder dir;
    WriteBytes(dir / "plain.ini", Content);
    WriteBytes(dir / "locked.ini", Content);
    // The attribute comes after the writing, which it would prevent.
    SetFileAttributesA((dir / "locked.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    // A directory under the configuration's own name, so that the name alone cannot make it pass
    // for a file.
    CreateDirectoryA((dir / "UTEngine.ini").c_str(), nullptr);

    struct Case {
        std::string path;
        bool exists;
        bool readOnly;
    };
    const Case cases[] = {
        {dir / "plain.ini", true, false},
        {dir / "locked.ini", true, true},
        {dir / "UTEngine.ini", false, false},
        {dir / "missing.ini", false, false},
        {dir / "missing folder\\plain.ini", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.path);
        CHECK(win32::FileExists(c.path) == c.exists);
        CHECK(win32::IsReadOnly(c.path) == c.readOnly);
    }
}

TEST_CASE("CopyFileNoReplace copies and never overwrites")
{
    TempFolder dir;
    const std::string from = dir / "UTEngine.ini";
    // The source keeps its name and the copy gets the backup's, the pair of names used beside the
    // real configuration.
    const std::string to = dir / testing::BackupName;
    WriteBytes(from, Content);

    SUBCASE("a new copy")
    {
        CHECK(win32::CopyFileNoReplace(from, to));
        CHECK(ReadBytes(to) == Content);
        CHECK(ReadBytes(from) == Content);
    }
    SUBCASE("an existing target stays as it was")
    {
        WriteBytes(to, "older backup");
        CHECK_FALSE(win32::CopyFileNoReplace(from, to));
        CHECK(ReadBytes(to) == "older backup");
    }
    SUBCASE("a directory as the target")
    {
        CreateDirectoryA(to.c_str(), nullptr);
        CHECK_FALSE(win32::CopyFileNoReplace(from, to));
        // An empty listing shows that the copy was not put inside the directory either.
        CHECK(ListFolder(to).empty());
    }
    SUBCASE("a missing source")
    {
        CHECK_FALSE(win32::CopyFileNoReplace(dir / "missing.ini", to));
        // A failed copy must not leave an empty target, which would look like a backup.
        CHECK_FALSE(ReadBytes(to).has_value());
    }
}

TEST_CASE("RemoveFile refuses read-only files and directories")
{
    TempFolder dir;
    const std::string file = dir / "UTEngine.ini";
    WriteBytes(file, Content);

    SUBCASE("a file")
    {
        CHECK(win32::RemoveFile(file));
        CHECK(ListFolder(dir.path()).empty());
    }
    SUBCASE("a read-only file stays")
    {
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
        CHECK_FALSE(win32::RemoveFile(file));
        // Checks the content too, since a refusal must not have emptied the file.
        CHECK(ReadBytes(file) == Content);
    }
    SUBCASE("a directory stays")
    {
        CreateDirectoryA((dir / testing::BackupName).c_str(), nullptr);
        CHECK_FALSE(win32::RemoveFile(dir / testing::BackupName));
        // SortedNames puts the expected names in the order of a listing, whatever the backup is
        // called.
        CHECK(ListFolder(dir.path()) == testing::SortedNames({"UTEngine.ini", testing::BackupName}));
    }
    SUBCASE("a missing file")
    {
        CHECK_FALSE(win32::RemoveFile(dir / "missing.ini"));
    }
}

TEST_CASE("MoveFileNoReplace never replaces an existing file")
{
    TempFolder dir;
    const std::string backup = dir / testing::BackupName;
    const std::string config = dir / "UTEngine.ini";
    WriteBytes(backup, Content);

    SUBCASE("into a free name")
    {
        CHECK(win32::MoveFileNoReplace(backup, config));
        CHECK(ReadBytes(config) == Content);
        // The listing shows that the old name is gone, so this was a move and not a copy.
        CHECK(ListFolder(dir.path()) == std::vector<std::string>{"UTEngine.ini"});
    }
    SUBCASE("onto an existing file: both stay")
    {
        WriteBytes(config, "patched");
        CHECK_FALSE(win32::MoveFileNoReplace(backup, config));
        CHECK(ReadBytes(config) == "patched");
        CHECK(ReadBytes(backup) == Content);
    }
    SUBCASE("a read-only file moves with its attribute")
    {
        SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_READONLY);
        CHECK(win32::MoveFileNoReplace(backup, config));
        CHECK(ReadBytes(config) == Content);
        // The attribute travels with the file, so a configuration that was read-only is so again
        // after its backup is moved back.
        CHECK(win32::IsReadOnly(config));
    }
}

TEST_CASE("MoveFileReplacing puts a file in place in one step, or changes nothing")
{
    TempFolder dir;
    const std::string backup = dir / testing::BackupName;
    const std::string config = dir / "UTEngine.ini";
    WriteBytes(backup, Content);
    // Names what stands in the way of the move: an open handle on one of the two files with the
    // given sharing, or the read-only attribute on the file to be replaced.
    enum class Holder { Nobody, BackupReadShared, ConfigReadShared, ConfigExclusive, ConfigReadOnly };
    struct Case {
        const char* name;
        bool configThere;
        Holder holder;
        bool moved;
    };
    const Case cases[] = {
        {"into a free name", false, Holder::Nobody, true},
        {"over an existing file", true, Holder::Nobody, true},
        {"the file held open, shared for reading", true, Holder::BackupReadShared, false},
        {"the one it replaces held open, shared for reading", true, Holder::ConfigReadShared, false},
        {"the one it replaces held open, sharing nothing", true, Holder::ConfigExclusive, false},
        {"the one it replaces read-only", true, Holder::ConfigReadOnly, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        // Written again in each round because a successful move takes the backup away.
        WriteBytes(backup, Content);
        // Every round starts without a configuration. The result is not checked, as there is none
        // to delete in the first round.
        DeleteFileA(config.c_str());
        if (c.configThere) {
            WriteBytes(config, "patched");
        }
        // Declared outside the branches so that the handle is still open during the move.
        win32::UniqueFile hold;
        if (c.holder == Holder::ConfigReadOnly) {
            SetFileAttributesA(config.c_str(), FILE_ATTRIBUTE_READONLY);
        } else if (c.holder != Holder::Nobody) {
            const std::string& held = c.holder == Holder::BackupReadShared ? backup : config;
            // ConfigExclusive shares nothing, the other two share reading; none of them shares
            // deletion, which a move needs on both files.
            hold.reset(CreateFileA(held.c_str(), GENERIC_READ, c.holder == Holder::ConfigExclusive ? 0 : FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
            REQUIRE(hold);
        }
        CHECK(win32::MoveFileReplacing(backup, config) == c.moved);
        // Closed before the checks, because the exclusive handle would keep ReadBytes from opening
        // the file.
        hold.reset();
        // Without this the read-only configuration could not be deleted at the start of another
        // round.
        SetFileAttributesA(config.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (c.moved) {
            CHECK(ReadBytes(config) == Content);
            CHECK(ListFolder(dir.path()) == std::vector<std::string>{"UTEngine.ini"});
        } else {
            // In the rows that fail there was a configuration beforehand, so both files must still
            // hold their own bytes.
            CHECK(ReadBytes(config) == "patched");
            CHECK(ReadBytes(backup) == Content);
        }
    }
}

TEST_CASE("FinalPath follows a symbolic link, and leaves other paths as they are")
{
    TempFolder dir;
    TempFolder elsewhere("dotfiles");
    const std::string target = elsewhere / "ut3 engine.ini";
    const std::string link = dir / "UTEngine.ini";
    const std::string plain = dir / "plain.ini";
    WriteBytes(target, Content);
    WriteBytes(plain, Content);
    const testing::SymbolicLink made(link, target);
    REQUIRE(made.Made());

    CHECK(win32::FinalPath(link) == testing::LinkTarget(target));
    // An ordinary file resolves to itself; the expected value takes the same way, so a different
    // spelling of the temporary folder does not matter.
    CHECK(win32::FinalPath(plain) == testing::LinkTarget(plain));
    // A path that leads to no file cannot be opened and resolved, and comes back exactly as it was
    // given.
    CHECK(win32::FinalPath(dir / "missing.ini") == dir / "missing.ini");
    // Another program's handle that shares nothing does not hide where it leads.
    const win32::UniqueFile exclusive(
        CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    REQUIRE(exclusive);
    // Windows applies share modes to reading, writing and deleting, so a handle that asks for none
    // of these can still be opened.
    CHECK(win32::FinalPath(link) == testing::LinkTarget(target));
}

TEST_CASE("paths outside the ANSI code page: every file operation reaches the real file")
{
    // A Polish and a Japanese user's folders; the ANSI functions would see a
    // look-alike "Lukasz" or question marks.
    for (const std::string name : {"\xC5\x81ukasz Docs", "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E"}) {
        // The names are UTF-8 bytes. In the first one the escape \x81 ends before the "u", which
        // is no hexadecimal digit.
        CAPTURE(name);
        TempFolder dir(name);
        const std::string config = dir / "UTEngine.ini";
        const std::string backup = dir / testing::BackupName;
        WriteBytes(config, Content);

        CHECK(win32::FileExists(config));
        // The steps form a chain: the copy becomes the backup, the configuration is replaced by
        // "new", and the backup then moves back over it.
        CHECK(win32::CopyFileNoReplace(config, dir / "copy"));
        CHECK(win32::MoveFileNoReplace(dir / "copy", backup));
        CHECK(win32::ReadWholeFile(backup) == Content);
        CHECK(win32::ReplaceFileContents(config, dir / testing::TempName, "new"));
        CHECK(ReadBytes(config) == "new");
        CHECK(win32::MoveFileReplacing(backup, config));
        CHECK(ReadBytes(config) == Content);
        CHECK(win32::FinalPath(config) == testing::LinkTarget(config));
        CHECK(win32::RemoveFile(config));
        // By now the copy, the backup and the temporary file have all been used up, so a file made
        // under another spelling in this folder would show here.
        CHECK(ListFolder(dir.path()).empty());

        testing::RelocatedDocuments relocated(dir.path());
        CHECK(win32::GetSpecialFolder(CSIDL_PERSONAL) == dir.path() + "\\");
    }
}

TEST_CASE("ReadWholeFile reads every byte, or nothing")
{
    TempFolder dir;
    const std::string file = dir / "UTEngine.ini";

    SUBCASE("binary content")
    {
        WriteBytes(file, Content);
        CHECK(win32::ReadWholeFile(file) == Content);
    }
    SUBCASE("an empty file is empty text, not a failure")
    {
        WriteBytes(file, "");
        // Compared with an empty string and not just with nothing: an optional without a value
        // would be unequal to it.
        CHECK(win32::ReadWholeFile(file) == std::string());
    }
    SUBCASE("a file of several megabytes")
    {
        std::string big;
        // Gives close to 150,000 lines, no two alike, so a lost or repeated block changes the
        // text. The largest product is about 1.2 billion and still fits in an int.
        for (int i = 0; big.size() < 3'000'000; ++i) {
            big += "Key" + std::to_string(i) + "=" + std::to_string(i * 7919) + "\r\n";
        }
        WriteBytes(file, big);
        CHECK(win32::ReadWholeFile(file) == big);
    }
    SUBCASE("a file over 64 MB is no configuration: refused")
    {
        WriteBytes(file, "");
        {
            // The inner block closes this handle before the read. It shares nothing, so if it were
            // still open the read would fail for that reason and not for the size.
            const win32::UniqueFile sparse(
                CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            LARGE_INTEGER size{};
            // One byte more than the limit, 67,108,865 in all. Moving the file pointer there and
            // setting the end gives the file its size without writing the content.
            size.QuadPart = 64LL * 1024 * 1024 + 1;
            REQUIRE(SetFilePointerEx(sparse.get(), size, nullptr, FILE_BEGIN));
            REQUIRE(SetEndOfFile(sparse.get()));
        }
        CHECK_FALSE(win32::ReadWholeFile(file).has_value());
    }
    SUBCASE("a read-only file")
    {
        WriteBytes(file, Content);
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
        CHECK(win32::ReadWholeFile(file) == Content);
    }
    SUBCASE("missing, a directory, or held open by another handle that shares nothing")
    {
        // Comes first, while the file has not been written yet.
        CHECK_FALSE(win32::ReadWholeFile(file).has_value());
        CHECK_FALSE(win32::ReadWholeFile(dir.path()).has_value());
        WriteBytes(file, Content);
        const win32::UniqueFile exclusive(
            CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(exclusive);
        CHECK_FALSE(win32::ReadWholeFile(file).has_value());
    }
}

TEST_CASE("ReplaceFileContents puts new bytes in place with the old attributes and no temporary file")
{
    TempFolder dir;
    const std::string file = dir / "UTEngine.ini";
    const std::string temp = dir / testing::TempName;
    const std::string patched = "[Engine.GameEngine]\r\nbSmoothFrameRate=True\r\n";
    WriteBytes(file, Content);

    SUBCASE("the new content, attributes kept")
    {
        // A newly made file would not be hidden, so the attribute shows that the old ones were
        // carried over.
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN);
        CHECK(win32::ReplaceFileContents(file, temp, patched));
        CHECK(ReadBytes(file) == patched);
        CHECK((GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0);
        CHECK(ListFolder(dir.path()) == std::vector<std::string>{"UTEngine.ini"});
    }
    SUBCASE("an empty new content")
    {
        CHECK(win32::ReplaceFileContents(file, temp, ""));
        // An existing file with no bytes, as opposed to a file that is gone.
        CHECK(ReadBytes(file) == "");
    }
    SUBCASE("a temporary file left over is overwritten and gone afterwards")
    {
        // Longer or shorter than the new content, the old text must not show through in the
        // result.
        WriteBytes(temp, "half-written by a killed process");
        CHECK(win32::ReplaceFileContents(file, temp, patched));
        CHECK(ReadBytes(file) == patched);
        CHECK(ListFolder(dir.path()) == std::vector<std::string>{"UTEngine.ini"});
    }

    SUBCASE("failures leave the file untouched and no temporary file")
    {
        CreateDirectoryA((dir / "Config").c_str(), nullptr);
        // Each row holds a label, the file to replace and the path for the temporary file. All
        // three run in the same folder, so a leftover of one would also fail the next.
        const std::pair<const char*, std::pair<std::string, std::string>> failures[] = {
            {"no file to replace", {dir / "missing.ini", temp}},
            {"a directory to replace", {dir / "Config", temp}},
            {"the temporary file cannot be made", {file, dir / "missing folder\\UTEngine.ini.tmp"}},
        };
        for (const auto& [name, paths] : failures) {
            CAPTURE(name);
            CHECK_FALSE(win32::ReplaceFileContents(paths.first, paths.second, patched));
            CHECK(ReadBytes(file) == Content);
            // Config belongs in the listing because it was made above; anything beyond the two
            // names is a leftover.
            CHECK(ListFolder(dir.path()) == std::vector<std::string>{"Config", "UTEngine.ini"});
            CHECK(ListFolder(dir / "Config").empty());
        }
    }
    SUBCASE("a read-only file is refused")
    {
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
        // Moving a finished temporary file is not the only way this can fail, so the listing below
        // also checks that none was left.
        CHECK_FALSE(win32::ReplaceFileContents(file, temp, patched));
        CHECK(ReadBytes(file) == Content);
        CHECK(ListFolder(dir.path()) == std::vector<std::string>{"UTEngine.ini"});
    }
    SUBCASE("held open by a handle that does not share writing: untouched, no temporary file")
    {
        // Others may still read the file, so reading it back works while this handle is open.
        const win32::UniqueFile reader(
            CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        REQUIRE(reader);
        CHECK_FALSE(win32::ReplaceFileContents(file, temp, patched));
        CHECK(ReadBytes(file) == Content);
        CHECK(ListFolder(dir.path()) == std::vector<std::string>{"UTEngine.ini"});
    }
}

TEST_CASE("on a full drive every write fails with the system's reason, and a new file leaves nothing behind")
{
    TempFolder dir;
    const std::string folder = dir / "small drive";
    REQUIRE(CreateDirectoryW(testing::Utf16(folder).c_str(), nullptr));
    // Declared after dir and therefore destroyed first, before the folder it sits in is removed.
    const testing::SmallDrive drive(testing::Utf16(folder), 64);
    // A machine that cannot provide such a drive passes the test, with the reason in the output.
    if (!drive.Made()) {
        MESSAGE("not run: ", drive.Why());
        return;
    }
    const std::string file = folder + "\\UTEngine.ini";
    WriteBytes(file, Content);
    // One page of room left: less than any of the writes below needs.
    constexpr unsigned long long Page = 4096;
    // Takes all the free room but one page. The next line makes sure that exactly 4096 bytes are
    // left, as the drive may round sizes.
    WriteBytes(folder + "\\filler", std::string(drive.FreeBytes() - Page, 'f'));
    REQUIRE(drive.FreeBytes() == Page);
    // Three pages, 12288 bytes, cannot fit into the 4096 that are free.
    const std::string larger(3 * Page, 'x');

    // Clears an older error code, so that the one checked next comes from the call in between.
    SetLastError(ERROR_SUCCESS);
    CHECK_FALSE(win32::CreateNewFile(folder + "\\new.ini", larger));
    CHECK(win32::LastFailure() == ERROR_DISK_FULL);
    CHECK_FALSE(win32::ReplaceFileContents(file, folder + "\\UTEngine.ini.tarvelo-tmp", larger));
    CHECK(win32::LastFailure() == ERROR_DISK_FULL);
    // Checked before the last step, which writes into the file itself and does not keep the old
    // bytes.
    CHECK(ReadBytes(file) == Content);
    CHECK(ListFolder(folder) == std::vector<std::string>{"UTEngine.ini", "filler"});
    // In place the write stops where the room ends.
    CHECK_FALSE(win32::OverwriteInPlace(file, larger));
    CHECK(win32::LastFailure() == ERROR_DISK_FULL);
}

TEST_CASE("GetSpecialFolder gives the relocated Documents folder, or the current directory")
{
    TempFolder documents("My Documents relocated");

    SUBCASE("Documents under a path with spaces, with one backslash appended")
    {
        testing::RelocatedDocuments relocated(documents.path());
        CHECK(win32::GetSpecialFolder(CSIDL_PERSONAL) == documents.path() + "\\");
    }
    // The known-folder call with the id it is given, against the real shell:
    // a wrong id would pass above through the fallback, and fail on Windows
    // wherever the fallback cannot answer.
    SUBCASE("Documents from the known-folder call itself, with SHGetFolderPathW not to be found")
    {
        testing::RelocatedDocuments relocated(documents.path());
        // Fetched before the hook is set, so that the replacement has the real function to call.
        systemGetProcAddress = testing::SystemFunction<GetProcAddressFn>("kernel32.dll", "GetProcAddress");
        REQUIRE(static_cast<bool>(systemGetProcAddress));
        // Lasts to the end of the subcase and covers each GetSpecialFolder call below.
        const testing::ImportHook hook("GetProcAddress", reinterpret_cast<void*>(&WithoutShellFolderPath));
        // The fallback is gone: a folder that only it gives is the current directory.
        REQUIRE(win32::GetSpecialFolder(CSIDL_APPDATA) == win32::CurrentFolder());
        // If the current directory were the Documents folder, the last check would pass without
        // the known-folder call.
        REQUIRE(win32::CurrentFolder() != documents.path() + "\\");
        CHECK(win32::GetSpecialFolder(CSIDL_PERSONAL) == documents.path() + "\\");
    }

    // The current directory, for an id the shell rejects; a root already ends
    // in a backslash and gets no second one.
    char saved[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    const int invalidCsidl = 0x7F;
    SUBCASE("a folder id the shell cannot give: the current directory")
    {
        // Uses a folder other than the starting directory, so the result shows that the current
        // one is asked for at the time of the call.
        REQUIRE(SetCurrentDirectoryA(documents.path().c_str()));
        CHECK(win32::GetSpecialFolder(invalidCsidl) == documents.path() + "\\");
    }
    SUBCASE("the current directory a root")
    {
        REQUIRE(SetCurrentDirectoryA("C:\\"));
        CHECK(win32::GetSpecialFolder(invalidCsidl) == "C:\\");
    }
    // Comes before the end of documents, which cannot be removed while it is the current
    // directory.
    SetCurrentDirectoryA(saved);
}
