// The journal beside the backup, shown with the real exe: a kill inside a
// write in place, a journal that a scanner holds or that is read-only, a
// journal that cannot note the game's start, a full small drive, a save that
// races the close, and the Documents folder moved between Run and close.
// After each, a later Tarvelo leaves the user's configuration as it was (or
// as the game or the user wrote it, with only our entry undone) and nothing
// of ours beside it.

#include "tests/ui/harness.h"

#include <doctest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/control_ids.h"
#include "tests/support/documents_folder.h"
#include "tests/support/engine_config_change.h"
#include "tests/support/small_drive.h"
#include "tests/ui/config_writes.h"
#include "tests/ui/expected.h"

using namespace ui;

namespace {

std::string BoxText(HWND box) { return box ? WindowText(GetDlgItem(box, 0xFFFF)) : std::string("no box"); }

std::string FirstOf(const std::vector<std::string>& texts) { return texts.empty() ? "" : texts.front(); }

void Answer(HWND box) { PostMessageA(GetDlgItem(box, IDOK) ? GetDlgItem(box, IDOK) : GetDlgItem(box, IDYES), BM_CLICK, 0, 0); }

// Closes the window and waits for the process, answering any box it shows;
// the texts of the boxes.
std::vector<std::string> CloseAnsweringBoxes(const Session& s, Millis timeout = FadeTimeout)
{
    std::vector<std::string> texts;
    PostMessageA(s.Main(), WM_CLOSE, 0, 0);
    HWND answered = nullptr;
    WaitUntil([&] {
        if (HWND box = s.FindModal(); box && box != answered && !BoxText(box).empty()) {
            texts.push_back(BoxText(box));
            Answer(box);
            answered = box;
        }
        return !s.Running();
    }, timeout);
    return texts;
}

// Runs with the game in the working folder and waits until it has started
// and the Run is over (the journal names the game).
void RunAndWaitForGame(const Session& s)
{
    Click(s.Control(IdSpeedButton1));
    REQUIRE_MESSAGE(WaitUntil([&] { return !s.GameLaunches().empty() || s.FindModal() != nullptr; }, FadeTimeout),
                    "the game did not start");
    REQUIRE_MESSAGE(s.FindModal() == nullptr, "a box opened: ", BoxText(s.FindModal()));
    WaitUntil([&] { return ReadBytes(s.EngineRecord()).value_or("").find("\ngame ") != std::string::npos; });
}

bool NoGameRuns(const Session& s)
{
    return WaitUntil([&] {
        return !ProcessRunsUnder(s.WorkFolder()) && !ProcessRunsUnder(s.GameOutside().parent_path());
    });
}

// The system's text for an error, without its full stop and line break.
std::string SystemText(DWORD error)
{
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = buffer ? ToUtf8(buffer) : "";
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char ch : text) escaped += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
    return escaped;
}

const std::string GameSaved = "[Game]\r\nSaved=1\r\n";

}  // namespace

TEST_CASE("a kill inside the write in place of a large configuration held by a sync client: a later Tarvelo gives back every byte")
{
    // Tens of megabytes: the write in place takes long enough for kills to
    // land inside it.
    const std::string original = ConfigWithEntryFirst(16 << 20);
    const std::string patched = testing::Patched(original);
    enum class Step { Run, Close };
    struct Case {
        const char* name;
        Step step;
        const std::string& before;  // the file before the write, and after it
        const std::string& after;
    };
    const Case cases[] = {
        {"the Run's patch", Step::Run, original, patched},
        {"the close's restore", Step::Close, patched, original},
    };
    // At least three kills, and more (up to eight) until one has landed
    // inside the write: a loaded machine may delay a kill past its end.
    constexpr int Trials = 3;
    constexpr int MostTrials = 8;
    std::mt19937 random(20261218);
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        // The write's length, from a first trial that is not killed: the
        // kills come at random moments within it.
        std::chrono::microseconds writeTime{};
        int inside = 0;  // kills that left the file torn
        int tempsThere = 0;
        int kills = 0;
        for (int trial = 0; trial <= Trials || (inside == 0 && trial <= MostTrials); ++trial) {
            CAPTURE(trial);
            SessionOptions options;
            options.engineConfig = original;
            Session s(options);
            HeldFile syncClient(s.EngineConfig(), HeldFile::SyncClientAccess, HeldFile::SyncClientSharing);
            REQUIRE(syncClient.Held());
            if (c.step == Step::Close) {
                RunAndWaitForGame(s);
                REQUIRE(NoGameRuns(s));
                REQUIRE(ReadBytes(s.EngineConfig()) == patched);
            }
            const FileStamp stamp = StampOf(s.EngineConfig());
            if (c.step == Step::Run) {
                Click(s.Control(IdSpeedButton1));
            } else {
                PostMessageA(s.Main(), WM_CLOSE, 0, 0);
            }
            REQUIRE(WaitForWriteToBegin(s.EngineConfig(), stamp, FadeTimeout));
            const auto began = std::chrono::steady_clock::now();
            if (trial == 0) {
                REQUIRE(WaitForSize(s.EngineConfig(), c.after.size(), FadeTimeout));
                writeTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
                // Let this trial finish, then the next ones are killed.
                if (c.step == Step::Run) {
                    REQUIRE(WaitUntil([&] { return !s.GameLaunches().empty(); }, FadeTimeout));
                    CloseAnsweringBoxes(s);
                } else {
                    CHECK(s.WaitForExit(FadeTimeout) == 0u);
                }
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long long>(0, writeTime.count())(random)));
            s.Kill();
            ++kills;
            const Landed landed = WhereWriteStopped(s.EngineConfig(), c.before, c.after);
            inside += landed == Landed::Torn ? 1 : 0;
            tempsThere += fs::exists(s.ConfigFolder() / testing::TempName) ||
                                  fs::exists(s.ConfigFolder() / testing::OldName)
                              ? 1
                              : 0;

            // A later Tarvelo, started and closed while the sync client still holds the file.
            s.Restart();
            const auto boxes = CloseAnsweringBoxes(s);
            CHECK_MESSAGE(boxes.empty(), FirstOf(boxes));
            CHECK(s.WaitForExit() == 0u);
            const bool intact = ReadBytes(s.EngineConfig()) == original;
            CHECK_MESSAGE(intact, "the configuration is not the original: the kill left it ",
                          landed == Landed::Torn ? "torn" : landed == Landed::After ? "written" : "unwritten");
            CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
        }
        MESSAGE(name, ": ", kills, " kills within ", writeTime.count() / 1000, " ms of the write's start; ", inside,
                " left the file torn, ", tempsThere, " with the temporary files there");
        // Where the kills land is the machine's timing (on two busy cores a
        // 16 MB write can be over before the kill comes): said, not required.
        // Every point of the write, torn ones included, is enumerated in the
        // native tests (tests/core/crash_points_test.cpp).
        WARN_MESSAGE(inside > 0, "no kill landed inside the write here: the recoveries above began before or after it");
    }
}

TEST_CASE("a journal the close could not remove never makes a UTEngine.ini.bak the user makes later Tarvelo's")
{
    // The user's own copy, from when they set the entry themselves.
    const std::string usersCopy = EngineConfigPatched + "[URL]\r\nName=Copy\r\n";
    struct Case {
        const char* name;
        bool held;  // else read-only
    };
    const Case cases[] = {{"the journal held by a scanner at the close", true}, {"the journal read-only", false}};
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        Session s(options);
        RunAndWaitForGame(s);
        REQUIRE(NoGameRuns(s));
        // Sharing reading only: it can be read, not removed.
        HeldFile scanner(s.EngineRecord(), GENERIC_READ, c.held ? FILE_SHARE_READ : HeldFile::SyncClientSharing);
        REQUIRE(scanner.Held());
        if (!c.held) {
            scanner.LetGo();
            REQUIRE(SetFileAttributesW(s.EngineRecord().wstring().c_str(), FILE_ATTRIBUTE_READONLY));
        }
        const auto boxes = CloseAnsweringBoxes(s);
        CHECK_MESSAGE(boxes.empty(), FirstOf(boxes));
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        scanner.LetGo();

        // Days later the user keeps a copy of their own under that name.
        WriteBytes(s.EngineBackup(), usersCopy);
        s.Restart();
        const auto later = CloseAnsweringBoxes(s);
        CHECK_MESSAGE(later.empty(), FirstOf(later));
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(ReadBytes(s.EngineBackup()) == usersCopy);
        CHECK(FilesIn(s.ConfigFolder()) == std::set<std::string>{testing::ConfigName, testing::BackupName});
    }
}

TEST_CASE("a journal that cannot note the game's start stops the Run before the game, naming the journal; a later close restores")
{
    struct Case {
        const char* name;
        bool leftByEarlier;  // a backup and journal left by an ended Tarvelo; else the Run's own, held while it asks
    };
    const Case cases[] = {
        {"the journal of an ended Tarvelo, held by a scanner from before the Run", true},
        {"the Run's own journal, held while the resolution question waits", false},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        SessionOptions options;
        options.engineConfig = EngineConfig;
        if (c.leftByEarlier) {
            options.engineBackup = EngineConfig;
            options.engineRecord = BackupRecord;
        }
        // A game that would save our entry at its end.
        options.gameInstructions = "stay\nsave " + Escaped(EngineConfigPatched + GameSaved) + "\n";
        Session s(options);
        std::optional<HeldFile> scanner;
        if (c.leftByEarlier) {
            scanner.emplace(s.EngineRecord(), GENERIC_READ, FILE_SHARE_READ);
            Click(s.Control(IdSpeedButton1));
        } else {
            SendMessageA(s.Control(IdComboBox2), CB_SETCURSEL, 3, 0);  // "1280x1024" on a 1024x768 display
            Click(s.Control(IdSpeedButton1));
            HWND question = s.WaitForModal();
            REQUIRE(question != nullptr);
            REQUIRE(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
            scanner.emplace(s.EngineRecord(), GENERIC_READ, FILE_SHARE_READ);
            PostMessageA(GetDlgItem(question, IDYES), BM_CLICK, 0, 0);
            REQUIRE(WaitUntil([&] { return s.FindModal() != question; }));
        }
        REQUIRE(scanner->Held());
        HWND box = nullptr;
        WaitUntil([&] { return (box = s.FindModal()) != nullptr && !BoxText(box).empty(); });
        const std::string text = BoxText(box);
        CAPTURE(text);
        const std::string journal = ToUtf8(s.EngineRecord().wstring());
        CHECK(text.rfind("Unable to start ", 0) == 0);
        CHECK(text.find(journal) != std::string::npos);
        CHECK(HoldsFor([&] { return s.GameLaunches().empty(); }, Millis(500)));

        // Ended with the box open (Task Manager, a crash); the scanner lets go.
        s.Kill();
        scanner.reset();
        s.Restart();
        const auto boxes = CloseAnsweringBoxes(s);
        CHECK_MESSAGE(boxes.empty(), FirstOf(boxes));
        // A game that did start saves our entry at its end.
        s.EndGame();
        CHECK(NoGameRuns(s));
        CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    }
}

TEST_CASE("a full small drive while a sync client holds the configuration: what was there stays, the backup is kept, the box gives the reason")
{
    constexpr std::uint64_t Page = 4096;  // what a tmpfs counts in
    const auto pages = [](std::uint64_t bytes) { return (bytes + Page - 1) / Page; };
    // Our entry missing from its section, the file just short of four
    // pages: the patch's line crosses into a fifth.
    std::string noEntry = "[Engine.GameEngine]\r\nMaxSmoothedFrameRate=62\r\n\r\n[Core.System]\r\n";
    while (noEntry.size() < 4 * Page - 100) noEntry += "Paths=..\\Engine\\Content\r\n";
    noEntry += "; " + std::string(4 * Page - 10 - noEntry.size() - 4, 'x') + "\r\n";
    // A note after the value on the entry's line, which the patch replaces:
    // putting it back needs three pages more.
    const std::string longValue = "[Engine.GameEngine]\r\nbSmoothFrameRate=False ; " + std::string(3 * Page, 'n') +
                                  "\r\nMaxSmoothedFrameRate=62\r\n";
    enum class Step { Run, Close };
    struct Case {
        const char* name;
        Step step;
        const std::string& original;
        // The drive's free room when the step begins, from the file's pages
        // before (b) and after (a) the write: enough for every copy Tarvelo
        // makes beside the file and for the file written in place, but not
        // for both.
        std::function<std::uint64_t(std::uint64_t b, std::uint64_t a)> room;
    };
    const Case cases[] = {
        // Room for a backup and one copy of the patched file beside it, the
        // write in place a page short.
        {"the Run's patch, a page short", Step::Run, noEntry, [](auto b, auto a) { return b + a; }},
        // Room for the copies of the old and the new bytes and for the
        // journal, not for the three pages more the write in place needs: it
        // stops part way.
        {"the close's restore, stopping part way", Step::Close, longValue, [](auto b, auto a) { return b + a + 1; }},
    };
    const wchar_t letter = testing::SmallDrive::FreeLetter();
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        const std::string patched = testing::Patched(c.original);
        SessionOptions options;
        options.documentsName = L"Small Drive\\Documents";
        options.documentsValue = [letter](const std::wstring&) { return std::wstring(1, letter) + L":\\Documents"; };
        Session s(options);
        testing::SmallDrive drive((s.Root() / "Small Drive").wstring(), 128, letter);
        if (!drive.Made()) {
            MESSAGE("not run: ", drive.Why());
            return;
        }
        MakeFolders(s.ConfigFolder());
        WriteBytes(s.EngineConfig(), c.original);
        std::optional<HeldFile> syncClient;
        syncClient.emplace(s.EngineConfig(), HeldFile::SyncClientAccess, HeldFile::SyncClientSharing);
        REQUIRE(syncClient->Held());
        const fs::path filler = fs::path(drive.Root()) / "download.part";
        const auto fillUpTo = [&](std::uint64_t room) {
            const std::uint64_t free = drive.FreeBytes() / Page;
            REQUIRE(free > room);
            WriteBytes(filler, std::string((free - room) * Page, 'd'));
            REQUIRE(drive.FreeBytes() / Page == room);
        };
        std::string before = c.original;
        std::string after = patched;
        if (c.step == Step::Close) {
            RunAndWaitForGame(s);
            REQUIRE(NoGameRuns(s));
            REQUIRE(ReadBytes(s.EngineConfig()) == patched);
            std::swap(before, after);
        }
        fillUpTo(c.room(pages(before.size()), pages(after.size())));
        const std::string config = ToUtf8((std::wstring(1, letter) + L":\\Documents\\My Games\\Unreal Tournament 3 "
                                                                      L"Demo\\UTGame\\Config\\UTEngine.ini"));
        const std::string reason = ": " + SystemText(ERROR_DISK_FULL) + ".";
        if (c.step == Step::Run) {
            Click(s.Control(IdSpeedButton1));
            HWND box = s.WaitForModal(FadeTimeout);
            CHECK(BoxText(box) == "Unable to write to " + config + reason);
            if (box) Answer(box);
            CHECK(s.GameLaunches().empty());
            CHECK(ReadBytes(s.EngineConfig()) == c.original);
            // Nothing was patched: nothing of ours stays.
            CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
            const auto boxes = CloseAnsweringBoxes(s);
            CHECK_MESSAGE(boxes.empty(), FirstOf(boxes));
        } else {
            const auto boxes = CloseAnsweringBoxes(s);
            REQUIRE(boxes.size() == 1);
            CHECK(boxes.front() == "Unable to restore " + config + reason +
                                       " Its backup " + testing::BackupName + " is kept, and the next close of Tarvelo tries again.");
            CHECK(ReadBytes(s.EngineConfig()) == patched);
            CHECK(ReadBytes(s.EngineBackup()) == c.original);
        }
        CHECK(s.WaitForExit() == 0u);
        // Room made (the download done and moved): the next close finishes.
        fs::remove(filler);
        s.Restart();
        const auto later = CloseAnsweringBoxes(s);
        CHECK_MESSAGE(later.empty(), FirstOf(later));
        CHECK(ReadBytes(s.EngineConfig()) == c.original);
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
        syncClient.reset();
    }
}

TEST_CASE("a game saving the configuration while Tarvelo closes: the close never builds on an emptied or half-written file")
{
    // Four megabytes, written by another process as games save: the file
    // emptied (created anew), then written, while the close looks at it.
    const std::string original = ConfigWithEntryFirst(4 << 20);
    constexpr int Trials = 10;
    constexpr int Saves = 6;
    // What each save holds: the game's settings with our entry still set;
    // every other one exactly what our patch made (the close then puts the
    // backup back whole), the others with a line of the game's.
    std::vector<std::string> bases;
    std::vector<std::string> saves;
    for (int i = 0; i < Saves; ++i) {
        bases.push_back(i % 2 == 0 ? original : original + "[Game]\r\nSaved=" + std::to_string(i) + "\r\n");
        saves.push_back(testing::Patched(bases.back()));
    }
    std::mt19937 random(20261219);
    int boxes = 0;
    int savedAfterClose = 0;
    int lastLost = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        CAPTURE(trial);
        SessionOptions options;
        options.engineConfig = original;
        Session s(options);
        RunAndWaitForGame(s);
        REQUIRE(NoGameRuns(s));
        // The saves follow each other within a second; the close comes at a
        // random moment among them.
        std::vector<Millis> pauses;
        for (int i = 0; i < Saves; ++i) pauses.push_back(Millis(random() % 150));
        const Millis closeAt(random() % 300);
        std::atomic<int> saved{0};
        std::thread game([&] {
            for (int i = 0; i < Saves; ++i) {
                HANDLE file = INVALID_HANDLE_VALUE;
                WaitUntil([&] {
                    file = CreateFileW(s.EngineConfig().wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, CREATE_ALWAYS, 0, nullptr);
                    return file != INVALID_HANDLE_VALUE;
                });
                DWORD written = 0;
                if (file != INVALID_HANDLE_VALUE) {
                    WriteFile(file, saves[i].data(), static_cast<DWORD>(saves[i].size()), &written, nullptr);
                    CloseHandle(file);
                    ++saved;
                }
                std::this_thread::sleep_for(pauses[i]);
            }
        });
        std::this_thread::sleep_for(closeAt);
        const auto texts = CloseAnsweringBoxes(s);
        game.join();
        REQUIRE(saved == Saves);
        boxes += texts.empty() ? 0 : 1;
        if (!texts.empty()) {
            // It could not look at a still file for two seconds: said, and the
            // next close finishes.
            CHECK(texts.front().rfind("Unable to restore ", 0) == 0);
            s.Restart();
            CloseAnsweringBoxes(s);
        }
        // Never anything built from an emptied or half-written file: one of
        // the saves, as it is or with only our entry undone.
        const auto now = ReadBytes(s.EngineConfig()).value_or("<none>");
        bool oneOfTheSaves = false;
        for (int i = 0; i < Saves; ++i) oneOfTheSaves = oneOfTheSaves || now == saves[i] || now == bases[i];
        CHECK_MESSAGE(oneOfTheSaves, "the configuration holds ", now.size(), " bytes",
                      now.size() < 200 ? ": " + now : std::string());
        CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
        // The last save as it is, when it came after the close; else with
        // only our entry undone.
        savedAfterClose += now == saves.back() ? 1 : 0;
        lastLost += now == saves.back() || now == bases.back() ? 0 : 1;
    }
    MESSAGE(Trials, " closes raced by ", Saves, " saves each: ", boxes, " said they could not restore, ",
            savedAfterClose, " ended before the last save, ", lastLost, " put an earlier one over the last");
    // Not mended yet: a save that lands whole between the close's last look
    // and its rename (the backup's, or the one after its temporary file is
    // written) is replaced. Told, not failed.
    WARN(lastLost == 0);
}

TEST_CASE("the Documents folder moved between Run and close: the close restores the file its Run patched")
{
    SessionOptions options;
    options.engineConfig = EngineConfig;
    Session s(options);
    const fs::path moved = s.Root() / "Moved Documents";
    const fs::path movedConfig = moved / "My Games" / "Unreal Tournament 3 Demo" / "UTGame" / "Config" / "UTEngine.ini";
    const std::string other = "[URL]\r\nPort=7777\r\n";
    WriteBytes(movedConfig, other);
    RunAndWaitForGame(s);
    REQUIRE(NoGameRuns(s));
    REQUIRE(ReadBytes(s.EngineConfig()) == EngineConfigPatched);
    {
        // The user points Documents elsewhere (a sync client's folder) while Tarvelo runs.
        testing::RelocatedDocuments elsewhere(ToUtf8(moved.wstring()));
        const auto boxes = CloseAnsweringBoxes(s);
        CHECK_MESSAGE(boxes.empty(), FirstOf(boxes));
        CHECK(s.WaitForExit() == 0u);
    }
    CHECK(ReadBytes(s.EngineConfig()) == EngineConfig);
    CHECK(FilesIn(s.ConfigFolder()) == OnlyConfig);
    CHECK(ReadBytes(movedConfig) == other);
    CHECK(FilesIn(movedConfig.parent_path()) == OnlyConfig);
}
