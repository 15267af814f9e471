/*
 * Checks that RestoreIniEntry puts one key of an INI text back to its state in a backup while
 * later edits elsewhere survive. The two table tests go through PutBack, which fixes the section
 * and key, and build their texts from the shared constants H, N and F. The last test turns to the
 * checker CheckRestoredFile and hands it good and bad results written out by hand.
 */
#include <doctest.h>

#include <string>

#include "run/ini_entry_writer.h"
#include "tests/support/ini_entry_invariants.h"

using ini_invariants::Utf16;

namespace {

// Header and entries each end in CRLF, so the rows can join them with + into whole lines.
const std::string H = "[Engine.GameEngine]\r\n";
const std::string N = "bSmoothFrameRate=True\r\n";
const std::string F = "bSmoothFrameRate=False\r\n";

// Takes the current text first, while the rows below list the backup first. Both are strings, so a
// swap would still compile and restore in the wrong direction.
std::string PutBack(const std::string& current, const std::string& backup)
{
    return RestoreIniEntry(current, backup, "Engine.GameEngine", "bSmoothFrameRate");
}

}  // namespace

TEST_CASE("the entry is put back as the backup has it, and everything else written since stays")
{
    struct Case {
        const char* name;
        std::string backup;
        std::string current;
        std::string after;
    };
    // A section goes only when the backup lacks it and nothing but its header is left without the
    // entry: one other key, or the comment ;mine, is enough to keep it. A section missing now but
    // present in the backup is appended at the end, as after [URL].
    const Case cases[] = {
        {"a change elsewhere stays, the entry gets the backup's value", H + F + "X=1\r\n", H + N + "X=2\r\n",
         H + F + "X=2\r\n"},
        {"the backup's value exactly, blanks after it included", H + "  bSmoothFrameRate = False  \r\n",
         H + "  bSmoothFrameRate = True\r\nY=1\r\n", H + "  bSmoothFrameRate = False  \r\nY=1\r\n"},
        {"an entry the backup lacks is taken out with its line", H + "X=1\r\n", H + "X=1\r\n" + N + "Y=2\r\n",
         H + "X=1\r\nY=2\r\n"},
        {"a section the backup lacks goes with the entry", "[URL]\r\nPort=7777\r\n",
         "[URL]\r\nPort=8888\r\n" + H + N, "[URL]\r\nPort=8888\r\n"},
        {"a section the backup lacks stays when somebody wrote into it", "[URL]\r\n",
         "[URL]\r\n" + H + N + "MaxSmoothedFrameRate=62\r\n", "[URL]\r\n" + H + "MaxSmoothedFrameRate=62\r\n"},
        {"a comment keeps the section", "[URL]\r\n", "[URL]\r\n" + H + ";mine\r\n" + N,
         "[URL]\r\n" + H + ";mine\r\n"},
        {"a section the backup has stays, even empty", H + "\r\n[URL]\r\n", H + N + "\r\n[URL]\r\nPort=1\r\n",
         H + "\r\n[URL]\r\nPort=1\r\n"},
        {"the entry as the backup has it: nothing changes", H + N, H + N + "X=1\r\n", H + N + "X=1\r\n"},
        {"an entry taken out since comes back", H + F, "[URL]\r\n", "[URL]\r\n" + H + F},
        {"only the first matching section and key", H + F, H + N + N + H + N, H + F + N + H + N},
        {"the backup's first matching entry gives the value", H + F + "bSmoothFrameRate=1\r\n", H + N, H + F},
        {"names in another case, the file's spelling kept", "[engine.gameengine]\r\nBSMOOTHFRAMERATE=False\r\n",
         "[ENGINE.GameEngine]\r\nbsmoothframerate=True\r\nZ=1\r\n", "[ENGINE.GameEngine]\r\nbsmoothframerate=False\r\nZ=1\r\n"},
        {"CR-only line ends stay", "[Engine.GameEngine]\rX=1\r", "[Engine.GameEngine]\rX=1\r" + N + "Y=1\r",
         "[Engine.GameEngine]\rX=1\rY=1\r"},
        {"the last line without a break", H + "X=1", H + "X=2\r\n" + N, H + "X=2\r\n"},
        {"no configuration left but the entry", "", H + N, ""},
        {"both UTF-16LE", Utf16(H + "bSmoothFrameRate = False\r\n"), Utf16(H + "bSmoothFrameRate = True\r\nX=1\r\n"),
         Utf16(H + "bSmoothFrameRate = False\r\nX=1\r\n")},
        {"a UTF-16LE backup, an ANSI file now", Utf16(H + F), H + N + "X=1\r\n", H + F + "X=1\r\n"},
        {"an ANSI backup, a UTF-16LE file now: code page 1252 widened", H + "bSmoothFrameRate=Fa\xE9\r\n",
         Utf16(H + N), Utf16(H + "bSmoothFrameRate=Fa\xE9\r\n")},
        {"a UTF-16LE file keeps its stray odd byte", H, Utf16(H + N + "X=1\r\n") + "\x41",
         Utf16(H + "X=1\r\n") + "\x41"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(PutBack(c.current, c.backup) == c.after);
        // Holds for the rows that remove something too: an entry absent from both texts must count
        // as already restored.
        CHECK(PutBack(c.after, c.backup) == c.after);  // once is enough
    }
}

TEST_CASE("a UTF-16LE value comes back into an ANSI file in code page 1252, or as question marks")
{
    struct Case {
        const char* name;
        // Low byte first and without a byte order mark, since the bytes are spliced into the
        // middle of a text.
        std::string units;  // the backup's value as UTF-16LE bytes
        std::string after;  // the value in the ANSI file
    };
    // The bytes 60 01 are U+0160, which is 8A in code page 1252; E9 00 stays E9, and AC 20 is
    // U+20AC, which is 80. The explicit length 6 is needed because the zero byte would otherwise
    // end the string after three bytes.
    const Case cases[] = {
        {"letters of code page 1252, from its own range and Latin-1", std::string("\x60\x01\xE9\x00\xAC\x20", 6), "\x8A\xE9\x80"},
        {"U+042F, not in code page 1252", "\x2F\x04", "?"},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        // The second piece loses its first two bytes, the place of a byte order mark, so that the
        // line end follows the value directly.
        const std::string backup = Utf16(H + "bSmoothFrameRate=") + c.units + Utf16("\r\nX=1\r\n").substr(2);
        // The game rewrote its configuration as ANSI after the patch.
        CHECK(PutBack(H + N + "X=2\r\n", backup) == H + "bSmoothFrameRate=" + c.after + "\r\nX=2\r\n");
    }
}

TEST_CASE("the restore check catches a restore that loses or keeps too much")
{
    // The check must fail on wrong output, or the property tests prove nothing.
    using ini_invariants::CheckRestoredFile;
    const std::string file = H + F + "X=1";
    // The arguments are the file to get back, the restored text and the text after a second
    // restore; an empty result means no complaint.
    CHECK(CheckRestoredFile(file, file, file) == "");
    // One CRLF more is accepted because the last line, X=1, had no break of its own.
    CHECK(CheckRestoredFile(file, file + "\r\n", file + "\r\n") == "");
    CHECK(CheckRestoredFile(Utf16(""), Utf16("\r\n"), Utf16("\r\n")) == "");
    CHECK(CheckRestoredFile(file, H + N + "X=1", H + N + "X=1") != "");               // the entry left as written
    CHECK(CheckRestoredFile(file, H + "X=1", H + "X=1") != "");                       // the entry lost
    CHECK(CheckRestoredFile(file, file + "\n", file + "\n") != "");                   // another line end
    CHECK(CheckRestoredFile(H + "X=1\r\n", H + "X=1\r\n\r\n", H + "X=1\r\n\r\n") != "");  // a line more
    // The first two arguments alone would pass, as in the first check; only the third differs.
    CHECK(CheckRestoredFile(file, file, file + "\r\n") != "");                        // not idempotent
    CHECK(CheckRestoredFile(Utf16(file) + "A", Utf16(file + "\r\n"), Utf16(file + "\r\n")) != "");  // odd byte lost
}
