#pragma once
// The backup, patch and restore of the engine configuration as one table of
// scenarios: a starting state of the configuration folder, a sequence of Runs
// (BackupAndPatchEngineConfig) and closes (RestoreEngineConfig), and the exact
// folder after each step. The native tests run it against the fake platform,
// the Win32 tests against real files, so the fake cannot drift from Windows.

#include <doctest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/platform.h"
#include "run/journal.h"
#include "run/engine_config.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/game_files.h"
#include "tests/support/ini_entry_invariants.h"
#include "tests/support/run_error.h"

namespace scenarios {

// Another program's handle on a file, without delete sharing: reading
// shared (the file can still be read and copied) or nothing shared; or open
// for reading and writing with every kind of sharing, as sync clients hold
// the files they watch.
enum class Hold { None, ReadShared, Exclusive, FullShare };

// One entry of the configuration folder.
struct Entry {
    std::string name;
    std::string bytes;  // empty for a directory
    bool readOnly = false;
    bool directory = false;
    Hold hold = Hold::None;  // arranged only; never observed
};
// The folder's entries sorted by name, or nullopt when the folder is missing.
using Folder = std::optional<std::vector<Entry>>;

inline Entry File(std::string name, std::string bytes) { return {std::move(name), std::move(bytes)}; }
inline Entry ReadOnly(std::string name, std::string bytes) { return {std::move(name), std::move(bytes), true}; }
inline Entry Directory(std::string name) { return {std::move(name), "", false, true}; }
inline Entry Held(Entry e, Hold hold)
{
    e.hold = hold;
    return e;
}

// A Run, a close, another program writing the configuration (the game saving
// its settings, the user editing it), or the other program letting go of
// every file it holds.
enum class Action { Run, Close, Write, Release };

// What a close reports, as RestoreOutcome.
inline const char* NotRestored = "not restored";
inline const char* BackupLeft = "backup left";
inline const char* TempLeft = "temporary file left";
inline const char* FolderInPlace = "a folder in its place";

struct Step {
    Action action;
    // What the Run fails with, "<config>" standing for its path; for a close
    // NotRestored, BackupLeft, TempLeft or FolderInPlace; for a write the bytes written; "" for none.
    std::string error;
    Folder after;
};

struct Scenario {
    const char* name;
    Folder before;
    std::vector<Step> steps;
};

inline const std::string Config = testing::ConfigName;
inline const std::string Backup = testing::BackupName;
inline const std::string Temp = testing::TempName;
inline const std::string Record = testing::RecordName;

// The folder as text, every byte visible, for comparisons with readable failures.
inline std::string Describe(const Folder& folder)
{
    if (!folder) {
        return "(no folder)";
    }
    auto entries = *folder;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    std::string text;
    for (const auto& e : entries) {
        text += e.name;
        if (e.directory) {
            text += " <dir>";
        }
        if (e.readOnly) {
            text += " <read-only>";
        }
        const auto journal = e.name == Record ? ParseJournal(e.bytes) : std::nullopt;
        if (journal) {
            text += " <journal of a backup of " + std::to_string(journal->backup ? journal->backup->size : 0) +
                    " bytes " + (journal->backup ? journal->backup->sha256.substr(0, 12) : "?") +
                    (journal->game || journal->starting ? ", a game" : "") +
                    (journal->write ? ", a write under way" : "") + ">";
        } else if (!e.directory) {
            text += " \"";
            for (const char c : e.bytes) {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", u);
                    text += hex;
                } else {
                    text += c;
                }
            }
            text += "\"";
        }
        text += "\n";
    }
    return text.empty() ? "(empty folder)" : text;
}

namespace detail {

using namespace std::string_literals;
using ini_invariants::Utf16;

inline const std::string H = "[Engine.GameEngine]\r\n";
inline const std::string N = "bSmoothFrameRate=True\r\n";
inline const std::string Clean =
    "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nCacheSizeMegs=32\r\n\r\n[Core.System]\r\nPaths=..\\Engine\r\n";
inline const std::string Patched = testing::Patched(Clean);
inline const std::string Older = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\nFromBefore=1\r\n";
inline const std::string Partial = "[Engine.GameEngine]\r\nbSmoo";
inline const std::string WriteError = "EIniFileException: Unable to write to <config>";
inline const std::string BackupError = "Error: Unable to back up <config>";

// The journal that names the backup beside it as ours, as a Run writes it (no
// game has started in these scenarios). Compared by what it says of the
// backup and what is under way (Describe), not by the path it names.
inline Entry Rec(const std::string& backup)
{
    return File(Record, JournalText(Journal{DigestOf(backup), "-", std::nullopt, std::nullopt, std::nullopt}));
}
inline const std::string NotOursError =
    "Error: Unable to back up <config>: <backup> was not made by Tarvelo, which leaves it as it is. Move or rename "
    "it, then press Run again";

// A Run patches before as testing::Patched has it, unless after is given.
inline Scenario Shape(const char* name, const std::string& before, std::string after = {})
{
    if (after.empty()) {
        after = testing::Patched(before);
    }
    return {name,
            {{File(Config, before)}},
            {{Action::Run, "", {{File(Config, after), File(Backup, before), Rec(before)}}},
             {Action::Close, "", {{File(Config, before)}}}}};
}

}  // namespace detail

inline std::vector<Scenario> All()
{
    using namespace detail;
    const std::vector<Entry> none;
    return {
        // The folder in each state, with and without a configuration.
        {"the configuration folder missing: nothing is created",
         std::nullopt,
         {{Action::Run, "", std::nullopt}, {Action::Close, "", std::nullopt}}},
        {"an empty folder", {none}, {{Action::Run, "", {none}}, {Action::Close, "", {none}}}},
        {"one Run, then the close",
         {{File(Config, Clean)}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"two Runs keep the first backup; the close brings back the file from before",
         {{File(Config, Clean)}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"only a backup: the Run does nothing, the close moves it into place",
         {{File(Backup, Clean), Rec(Clean)}},
         {{Action::Run, "", {{File(Backup, Clean), Rec(Clean)}}}, {Action::Close, "", {{File(Config, Clean)}}}}},
        {"a configuration and no backup: the close leaves it",
         {{File(Config, Patched)}},
         {{Action::Close, "", {{File(Config, Patched)}}}}},
        {"a backup left by a killed session: the close keeps every later change and puts back only the entry",
         {{File(Backup, Older), Rec(Older), File(Config, Patched)}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Older), Rec(Older)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},

        // Only a backup with our record beside it is ours. One without (the
        // user's own copy, or one an older Tarvelo left) is never applied,
        // changed or removed: the Run refuses before anything is patched.
        {"a backup Tarvelo did not make: the Run refuses, the close leaves both as they are",
         {{File(Config, Patched + "Mine=1\r\n"), File(Backup, Older)}},
         {{Action::Run, NotOursError, {{File(Config, Patched + "Mine=1\r\n"), File(Backup, Older)}}},
          {Action::Close, "", {{File(Config, Patched + "Mine=1\r\n"), File(Backup, Older)}}}}},
        {"only a backup Tarvelo did not make: the close leaves it",
         {{File(Backup, Clean)}},
         {{Action::Run, "", {{File(Backup, Clean)}}}, {Action::Close, "", {{File(Backup, Clean)}}}}},
        {"a record left without its backup: the close removes it, so that it marks no later copy",
         {{File(Config, Clean), Rec(Clean)}},
         {{Action::Close, "", {{File(Config, Clean)}}}}},
        {"a record left without its backup: the Run writes it anew before its backup",
         {{File(Config, Clean), File(Record, "game 77 1 C:\\UT3Demo.exe\r\n")}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"a directory named UTEngine.ini.tarvelo: no record, so no backup and no patch",
         {{File(Config, Clean), Directory(Record)}},
         {{Action::Run, BackupError, {{File(Config, Clean), Directory(Record)}}},
          {Action::Close, "", {{File(Config, Clean), Directory(Record)}}}}},

        // The journal names our backup by its bytes: anything else beside it
        // is not ours, and a journal that names no backup there is stale.
        {"a user's own backup beside a journal that names other bytes: the journal goes, the backup stays",
         {{File(Config, Patched + "Mine=1\r\n"), File(Backup, Older), Rec(Clean)}},
         {{Action::Close, "", {{File(Config, Patched + "Mine=1\r\n"), File(Backup, Older)}}},
          {Action::Run, NotOursError, {{File(Config, Patched + "Mine=1\r\n"), File(Backup, Older)}}}}},
        {"a journal cut short or changed names nothing",
         {{File(Config, Patched), File(Backup, Clean), File(Record, JournalText(Journal{DigestOf(Clean), "-", std::nullopt, std::nullopt, std::nullopt}).substr(0, 150))}},
         {{Action::Close, "", {{File(Config, Patched), File(Backup, Clean)}}}}},
        {"a read-only stale journal is no obstacle to the Run",
         {{File(Config, Clean), ReadOnly(Record, JournalText(Journal{DigestOf(Older), "-", std::nullopt, std::nullopt, std::nullopt}))}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"a read-only journal of ours and a read-only backup: the close still removes both",
         {{File(Config, Patched + "X=1\r\n"), ReadOnly(Backup, Clean), ReadOnly(Record, JournalText(Journal{DigestOf(Clean), "-", std::nullopt, std::nullopt, std::nullopt}))}},
         {{Action::Close, "", {{File(Config, Clean + "X=1\r\n")}}}}},
        {"an earlier Tarvelo's journal (its heading alone) keeps its backup ours",
         {{File(Config, Patched + "X=1\r\n"), File(Backup, Clean), File(Record, testing::RecordHeading)}},
         {{Action::Close, "", {{File(Config, Clean + "X=1\r\n")}}}}},
        {"an earlier Tarvelo's journal beside a configuration a sync client holds: named anew, the entry goes back in place",
         {{Held(File(Config, Patched + "X=1\r\n"), Hold::FullShare), File(Backup, Clean), File(Record, testing::RecordHeading)}},
         {{Action::Close, "", {{File(Config, Clean + "X=1\r\n")}}}}},

        // Others write the configuration between the patch and the close.
        {"what the game writes while it runs stays; only the entry goes back",
         {{File(Config, Clean)}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Write, Patched + "[Game]\r\nSaved=1\r\n", {{File(Config, Patched + "[Game]\r\nSaved=1\r\n"), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean + "[Game]\r\nSaved=1\r\n")}}}}},
        {"an original without the entry: the game's changes stay, the entry goes",
         {{File(Config, H + "CacheSizeMegs=32\r\n")}},
         {{Action::Run, "", {{File(Config, testing::Patched(H + "CacheSizeMegs=32\r\n")), File(Backup, H + "CacheSizeMegs=32\r\n"), Rec(H + "CacheSizeMegs=32\r\n")}}},
          {Action::Write, testing::Patched(H + "CacheSizeMegs=64\r\n"),
           {{File(Config, testing::Patched(H + "CacheSizeMegs=64\r\n")), File(Backup, H + "CacheSizeMegs=32\r\n"), Rec(H + "CacheSizeMegs=32\r\n")}}},
          {Action::Close, "", {{File(Config, H + "CacheSizeMegs=64\r\n")}}}}},
        {"an original without the section: the section we added goes too",
         {{File(Config, "[URL]\r\nPort=7777\r\n")}},
         {{Action::Run, "", {{File(Config, testing::Patched("[URL]\r\nPort=7777\r\n")), File(Backup, "[URL]\r\nPort=7777\r\n"), Rec("[URL]\r\nPort=7777\r\n")}}},
          {Action::Write, testing::Patched("[URL]\r\nPort=8888\r\n"),
           {{File(Config, testing::Patched("[URL]\r\nPort=8888\r\n")), File(Backup, "[URL]\r\nPort=7777\r\n"), Rec("[URL]\r\nPort=7777\r\n")}}},
          {Action::Close, "", {{File(Config, "[URL]\r\nPort=8888\r\n")}}}}},

        // Another program holds a file at the close (a scanner, a sync
        // client, an editor): nothing is deleted before its replacement is
        // in place, and the close after it lets go finishes the restore.
        {"the backup held with read sharing: its bytes go back, the backup waits until it lets go",
         {{File(Config, Patched), Held(File(Backup, Clean), Hold::ReadShared), Rec(Clean)}},
         {{Action::Close, BackupLeft, {{File(Config, Clean), File(Backup, Clean), Rec(Clean)}}},
          {Action::Release, "", {{File(Config, Clean), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"the backup held sharing nothing: both stay until it lets go",
         {{File(Config, Patched), Held(File(Backup, Clean), Hold::Exclusive), Rec(Clean)}},
         {{Action::Close, NotRestored, {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Release, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"the backup held after the game wrote: the entry goes back, the backup waits for the next close",
         {{File(Config, Patched + "X=1\r\n"), Held(File(Backup, Clean), Hold::ReadShared), Rec(Clean)}},
         {{Action::Close, BackupLeft, {{File(Config, Clean + "X=1\r\n"), File(Backup, Clean), Rec(Clean)}}},
          {Action::Release, "", {{File(Config, Clean + "X=1\r\n"), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean + "X=1\r\n")}}}}},
        {"the configuration held with read sharing: both stay until it lets go",
         {{Held(File(Config, Patched), Hold::ReadShared), File(Backup, Clean), Rec(Clean)}},
         {{Action::Close, NotRestored, {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Release, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"the configuration held open for reading and writing with full sharing: read, patched and restored",
         {{Held(File(Config, Clean), Hold::FullShare)}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean)}}},
          {Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}},
          {Action::Write, Patched + "[Game]\r\nSaved=1\r\n", {{File(Config, Patched + "[Game]\r\nSaved=1\r\n"), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, "", {{File(Config, Clean + "[Game]\r\nSaved=1\r\n")}}}}},
        {"the temporary name held after the game wrote: both stay until it lets go",
         {{File(Config, Patched + "X=1\r\n"), File(Backup, Clean), Rec(Clean), Held(File(Temp, Partial), Hold::Exclusive)}},
         {{Action::Close, NotRestored, {{File(Config, Patched + "X=1\r\n"), File(Backup, Clean), Rec(Clean), File(Temp, Partial)}}},
          {Action::Release, "", {{File(Config, Patched + "X=1\r\n"), File(Backup, Clean), Rec(Clean), File(Temp, Partial)}}},
          {Action::Close, "", {{File(Config, Clean + "X=1\r\n")}}}}},

        // Directories where files are expected.
        {"a directory named UTEngine.ini counts as no configuration",
         {{Directory(Config)}},
         {{Action::Run, "", {{Directory(Config)}}}, {Action::Close, "", {{Directory(Config)}}}}},
        {"a directory named UTEngine.ini beside a backup: nothing can be put back, the backup stays",
         {{Directory(Config), File(Backup, Clean), Rec(Clean)}},
         {{Action::Run, "", {{Directory(Config), File(Backup, Clean), Rec(Clean)}}},
          {Action::Close, FolderInPlace, {{Directory(Config), File(Backup, Clean), Rec(Clean)}}}}},
        {"a directory named UTEngine.ini.bak: no backup possible, so no patch",
         {{File(Config, Clean), Directory(Backup)}},
         {{Action::Run, BackupError, {{File(Config, Clean), Directory(Backup)}}},
          {Action::Close, "", {{File(Config, Clean), Directory(Backup)}}}}},
        {"a directory named UTEngine.ini.tarvelo-tmp: no backup possible, so no patch",
         {{File(Config, Clean), Directory(Temp)}},
         {{Action::Run, BackupError, {{File(Config, Clean), Directory(Temp)}}},
          {Action::Close, "", {{File(Config, Clean), Directory(Temp)}}}}},
        {"a directory named UTEngine.ini.tarvelo-tmp beside a backup: the write has nowhere to go",
         {{File(Config, Clean), File(Backup, Older), Rec(Older), Directory(Temp)}},
         {{Action::Run, WriteError, {{File(Config, Clean), File(Backup, Older), Rec(Older), Directory(Temp)}}},
          {Action::Close, "", {{File(Config, Clean), Directory(Temp)}}}}},

        // Read-only files.
        {"a read-only configuration is refused before a backup is made",
         {{ReadOnly(Config, Clean)}},
         {{Action::Run, WriteError, {{ReadOnly(Config, Clean)}}},
          {Action::Close, "", {{ReadOnly(Config, Clean)}}}}},
        {"a read-only configuration cannot be replaced at the close: both stay",
         {{ReadOnly(Config, Patched), File(Backup, Clean), Rec(Clean)}},
         {{Action::Close, NotRestored, {{ReadOnly(Config, Patched), File(Backup, Clean), Rec(Clean)}}}}},
        {"a read-only configuration that already holds the backup's entry: only the backup goes",
         {{ReadOnly(Config, Clean + "X=1\r\n"), File(Backup, Clean), Rec(Clean)}},
         {{Action::Close, "", {{ReadOnly(Config, Clean + "X=1\r\n")}}}}},
        {"a read-only backup is put back with its attribute, and the next Run is refused",
         {{File(Config, Patched), ReadOnly(Backup, Clean), Rec(Clean)}},
         {{Action::Close, "", {{ReadOnly(Config, Clean)}}},
          {Action::Run, WriteError, {{ReadOnly(Config, Clean)}}}}},
        {"a read-only backup of an earlier Run stays; the configuration is patched",
         {{File(Config, Clean), ReadOnly(Backup, Older), Rec(Older)}},
         {{Action::Run, "", {{File(Config, Patched), ReadOnly(Backup, Older), Rec(Older)}}}}},

        // A temporary file left by a killed process.
        {"a temporary file is removed by the Run",
         {{File(Config, Clean), File(Temp, Partial)}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Clean), Rec(Clean)}}}}},
        {"a temporary file held at a Run: the Run fails, and once let go the close removes it",
         {{File(Config, Clean), Held(File(Temp, Partial), Hold::Exclusive)}},
         {{Action::Run, BackupError, {{File(Config, Clean), File(Temp, Partial)}}},
          {Action::Close, TempLeft, {{File(Config, Clean), File(Temp, Partial)}}},
          {Action::Release, "", {{File(Config, Clean), File(Temp, Partial)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},
        {"a temporary file is removed by the close, with no backup",
         {{File(Config, Clean), File(Temp, Partial)}},
         {{Action::Close, "", {{File(Config, Clean)}}}}},
        {"a temporary file beside a backup is removed by the Run, and the close restores",
         {{File(Config, Patched), File(Backup, Older), Rec(Older), File(Temp, Partial)}},
         {{Action::Run, "", {{File(Config, Patched), File(Backup, Older), Rec(Older)}}},
          {Action::Close, "", {{File(Config, Clean)}}}}},

        // The entry set in files of every shape; the close restores each exactly.
        Shape("the entry already True still gets a backup", H + N + "X=1\r\n"),
        Shape("the section missing", "[URL]\r\nPort=7777\r\n"),
        Shape("no line break at the end", H + "bSmoothFrameRate=False"),
        Shape("CR-only line ends", "[Engine.GameEngine]\rbSmoothFrameRate=False\rX=1\r"),
        Shape("NUL bytes inside", H + "A=\0\0\r\nbSmoothFrameRate=False\r\nB=\0\r\n"s),
        Shape("duplicate sections and keys",
              H + "bSmoothFrameRate=False\r\nbSmoothFrameRate=False\r\n" + H + "bSmoothFrameRate=False\r\n"),
        Shape("UTF-8 with a byte order mark: the first line is no header", "\xEF\xBB\xBF" + H + "X=1\r\n"),
        Shape("UTF-16LE with a byte order mark", Utf16(H + "bSmoothFrameRate = False\r\nX=1\r\n")),
        Shape("an empty file", ""),
    };
}

// A configuration folder the scenarios can be played on: the fake's or a real one.
class Disk {
public:
    virtual ~Disk() = default;
    virtual Platform& platform() = 0;
    virtual std::string ConfigPath() = 0;
    virtual void Arrange(const Folder& folder) = 0;  // with its holds
    virtual Folder Observe() = 0;
    virtual void WriteConfig(const std::string& bytes) = 0;  // as another program would
    virtual void Release() = 0;                              // every hold
};

inline std::string OutcomeText(RestoreOutcome outcome)
{
    switch (outcome) {
    case RestoreOutcome::Restored: return "";
    case RestoreOutcome::BackupLeft: return BackupLeft;
    case RestoreOutcome::NotRestored: return NotRestored;
    case RestoreOutcome::TempLeft: return TempLeft;
    case RestoreOutcome::FolderInPlace: return FolderInPlace;
    }
    return "?";
}

// Plays every scenario on a fresh disk from makeDisk and checks each step.
template <typename MakeDisk>
void PlayAll(MakeDisk makeDisk)
{
    for (const auto& s : All()) {
        const std::string scenario = s.name;
        CAPTURE(scenario);
        auto disk = makeDisk();
        disk->Arrange(s.before);
        REQUIRE(Describe(disk->Observe()) == Describe(s.before));
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const Step& step = s.steps[i];
            const std::size_t step_index = i;
            CAPTURE(step_index);
            std::string expected = step.error;
            if (const auto at = expected.find("<config>"); at != std::string::npos) {
                expected.replace(at, 8, disk->ConfigPath());
            }
            if (const auto at = expected.find("<backup>"); at != std::string::npos) {
                expected.replace(at, 8, disk->ConfigPath() + ".bak");
            }
            switch (step.action) {
            case Action::Run: {
                const std::string error = ErrorOfRun(disk->platform());
                CAPTURE(error);
                CHECK(ErrorAsExpected(error, expected));
                break;
            }
            case Action::Close:
                CHECK(OutcomeText(RestoreEngineConfig(disk->platform())) == expected);
                break;
            case Action::Write:
                disk->WriteConfig(step.error);
                break;
            case Action::Release:
                disk->Release();
                break;
            }
            CHECK(Describe(disk->Observe()) == Describe(step.after));
        }
    }
}

}  // namespace scenarios
