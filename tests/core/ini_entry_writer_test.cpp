#include <doctest.h>

#include <random>
#include <string>
#include <vector>

#include "run/ini_entry_writer.h"
#include "tests/support/ini_entry_invariants.h"

using ini_invariants::Utf16;

namespace {

const std::string H = "[Engine.GameEngine]\r\n";
const std::string N = "bSmoothFrameRate=True\r\n";

std::string Patch(const std::string& file)
{
    return WriteIniEntry(file, "Engine.GameEngine", "bSmoothFrameRate", "True");
}

}  // namespace

TEST_CASE("the engine entry is written byte for byte as the profile API would")
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"1 empty file", "", H + N},
        {"2 value replaced, next key kept", H + "bSmoothFrameRate=False\r\nCacheSizeMegs=32\r\n",
         H + N + "CacheSizeMegs=32\r\n"},
        {"3 names match in any case, the file's spelling stays",
         "[engine.gameengine]\r\nBSMOOTHFRAMERATE=False\r\n",
         "[engine.gameengine]\r\nBSMOOTHFRAMERATE=True\r\n"},
        {"4 changed last line without a break gets one", H + "bSmoothFrameRate=False", H + N},
        {"5 missing key after the last key", H + "CacheSizeMegs=32\r\n", H + "CacheSizeMegs=32\r\n" + N},
        {"6 missing section appended", "[URL]\r\nPort=7777\r\n", "[URL]\r\nPort=7777\r\n" + H + N},
        {"7 missing section after an unterminated line", "[URL]\r\nPort=7777",
         "[URL]\r\nPort=7777\r\n" + H + N},
        {"8 inserted before trailing comments", H + "CacheSizeMegs=32\r\n;c\r\n[Core.System]\r\n",
         H + "CacheSizeMegs=32\r\n" + N + ";c\r\n[Core.System]\r\n"},
        {"9 inserted before trailing blank lines", H + "CacheSizeMegs=32\r\n\r\n[Core.System]\r\n",
         H + "CacheSizeMegs=32\r\n" + N + "\r\n[Core.System]\r\n"},
        {"10 a commented-out key is no key", H + ";bSmoothFrameRate=False\r\n",
         H + ";bSmoothFrameRate=False\r\n" + N},
        {"11 the first of two keys wins", H + "bSmoothFrameRate=False\r\nbSmoothFrameRate=False\r\n",
         H + N + "bSmoothFrameRate=False\r\n"},
        {"12 blanks around the section name", " [ Engine.GameEngine ]\r\nbSmoothFrameRate=False\r\n",
         " [ Engine.GameEngine ]\r\nbSmoothFrameRate=True\r\n"},
        {"13 blanks up to the value stay, trailing ones go", H + "  bSmoothFrameRate = False  \r\n",
         H + "  bSmoothFrameRate = True\r\n"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(Patch(c.before) == c.after);
    }
}

TEST_CASE("sections, comments and line ends around the entry")
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"only the first of two matching sections is used",
         H + "A=1\r\n[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n",
         H + "A=1\r\n" + N + "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n"},
        {"a key of another section is not ours", "[Core.System]\r\nbSmoothFrameRate=False\r\n" + H,
         "[Core.System]\r\nbSmoothFrameRate=False\r\n" + H + N},
        {"an empty section gets the entry after its header", H + "\r\n[Core.System]\r\n",
         H + N + "\r\n[Core.System]\r\n"},
        {"a section header without a line break at the end", "[Engine.GameEngine]", H + N},
        {"tabs around names and after the \"=\"", "\t[\tEngine.GameEngine\t]\r\n\tbSmoothFrameRate\t=\tFalse\r\n",
         "\t[\tEngine.GameEngine\t]\r\n\tbSmoothFrameRate\t=\tTrue\r\n"},
        {"an empty value", H + "bSmoothFrameRate=\r\n", H + N},
        {"the value after the first \"=\"", H + "bSmoothFrameRate=a=b\r\n", H + N},
        {"text after the closing bracket", "[Engine.GameEngine] ; engine\r\nX=1\r\n",
         "[Engine.GameEngine] ; engine\r\nX=1\r\n" + N},
        {"a line without \"=\" is not the key but counts as a key line",
         H + "bSmoothFrameRate\r\n;c\r\n", H + "bSmoothFrameRate\r\n" + N + ";c\r\n"},
        {"a prefix of the key is another key", H + "bSmoothFrame=False\r\n", H + "bSmoothFrame=False\r\n" + N},
        {"a \"[\" line without \"]\" does not end the section", H + "[broken\r\nbSmoothFrameRate=False\r\n",
         H + "[broken\r\nbSmoothFrameRate=True\r\n"},
        {"comments with no key lines: after the last of them", H + "\r\n;a\r\n\r\n;b\r\n\r\n[X]\r\n",
         H + "\r\n;a\r\n\r\n;b\r\n" + N + "\r\n[X]\r\n"},
        {"LF line ends stay", "[Engine.GameEngine]\nbSmoothFrameRate=False\nX=1\n",
         "[Engine.GameEngine]\nbSmoothFrameRate=True\nX=1\n"},
        {"lone CR line ends stay", "[Engine.GameEngine]\rX=1\r[Y]\r",
         "[Engine.GameEngine]\rX=1\r" + N + "[Y]\r"},
        {"an unterminated last line elsewhere stays unterminated", H + "X=1\r\n[Y]\r\nZ=2",
         H + "X=1\r\n" + N + "[Y]\r\nZ=2"},
        {"a UTF-8 byte order mark is part of the first line", "\xEF\xBB\xBF" + H + "bSmoothFrameRate=False\r\n",
         "\xEF\xBB\xBF" + H + "bSmoothFrameRate=False\r\n" + H + N},
        {"NUL bytes are ordinary bytes", H + std::string("A=\0\r\n", 5),
         H + std::string("A=\0\r\n", 5) + N},
        {"code page 1252 bytes in other lines stay", "[Caf\xE9]\r\nK=\xE9\xE8\x80\r\n",
         "[Caf\xE9]\r\nK=\xE9\xE8\x80\r\n" + H + N},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(Patch(c.before) == c.after);
    }
}

TEST_CASE("a UTF-16LE file stays UTF-16LE")
{
    SUBCASE("the vectors, in UTF-16LE")
    {
        const std::pair<std::string, std::string> cases[] = {
            {"", "\r\n" + H + N},  // only the mark: a line break after it first
            {H + "bSmoothFrameRate=False\r\nCacheSizeMegs=32\r\n", H + N + "CacheSizeMegs=32\r\n"},
            {H + "  bSmoothFrameRate = False  \r\n", H + "  bSmoothFrameRate = True\r\n"},
            {H + "CacheSizeMegs=32\r\n;c\r\n[Core.System]\r\n", H + "CacheSizeMegs=32\r\n" + N + ";c\r\n[Core.System]\r\n"},
            {"[URL]\r\nPort=7777", "[URL]\r\nPort=7777\r\n" + H + N},
        };
        for (const auto& [before, after] : cases) {
            CAPTURE(before);
            CHECK(Patch(Utf16(before)) == Utf16(after));
        }
    }
    SUBCASE("only the byte order mark and a stray odd byte")
    {
        CHECK(Patch("\xFF\xFEx") == Utf16("\r\n" + H + N) + "x");
    }
    SUBCASE("code units that hold \"[\", \"=\" or a line break in one byte are not those characters")
    {
        // U+5B0A, U+3D0D: the low bytes are "\n" and "\r", the high ones "[" and "=".
        const std::string odd = Utf16(H) + std::string("\x0A\x5B\x0D\x3D", 4) + Utf16("\r\n");
        CHECK(Patch(odd) == odd + Utf16(N).substr(2));
    }
    SUBCASE("section, key and value are converted from code page 1252")
    {
        CHECK(WriteIniEntry("\xFF\xFE", "Gr\xFC\xDF", "\x80", "\x9F") ==
              std::string("\xFF\xFE\r\0\n\0[\0G\0r\0\xFC\0\xDF\0]\0\r\0\n\0\xAC\x20=\0\x78\x01\r\0\n\0", 32));
    }
    SUBCASE("a stray odd byte stays last")
    {
        CHECK(Patch(Utf16(H) + "x") == Utf16(H + N) + "x");
    }
    SUBCASE("FE FF is no UTF-16LE mark: the file is ANSI")
    {
        CHECK(Patch("\xFE\xFF") == "\xFE\xFF\r\n" + H + N);
    }
}

TEST_CASE("the names given lose the spaces around them, and only the spaces")
{
    struct Case {
        const char* name;
        std::string before;
        std::string section;
        std::string key;
        std::string after;
    };
    const Case cases[] = {
        {"a new section and key", "", " Engine.GameEngine ", " bSmoothFrameRate ", H + N},
        {"an existing key is found", H + "bSmoothFrameRate=False\r\n", "  Engine.GameEngine",
         "bSmoothFrameRate  ", H + N},
        {"a tab stays part of the name", "", "\tEngine.GameEngine ", " bSmoothFrameRate\t",
         "[\tEngine.GameEngine]\r\nbSmoothFrameRate\t=True\r\n"},
        {"a control character stays part of the name", "", " \x01S ", "K\x1F ", "[\x01S]\r\nK\x1F=True\r\n"},
        {"spaces inside the name stay", "", " a b ", " c d ", "[a b]\r\nc d=True\r\n"},
        {"in UTF-16LE too", Utf16(H), " Engine.GameEngine ", " bSmoothFrameRate ", Utf16(H + N)},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK(WriteIniEntry(c.before, c.section, c.key, "True") == c.after);
    }
}

TEST_CASE("on varied files the writer changes exactly one line, is idempotent and can be undone")
{
    // Files built from the kinds of lines that matter, in every line-end style.
    const std::vector<std::string> pieces = {
        "[Engine.GameEngine]", " [ engine.gameengine ] ", "[Core.System]", "[URL]", "[Engine.GameEngine",
        "bSmoothFrameRate=False", "BSMOOTHFRAMERATE = True  ", "  bSmoothFrameRate=", "bSmoothFrameRate",
        ";bSmoothFrameRate=False", "  ; comment", "CacheSizeMegs=32", "Port=7777", "=value", "", "   ",
        "a=b=c", "[]", "\t",
    };
    const std::vector<std::string> breaks = {"\r\n", "\n", "\r"};
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string file;
        const int lineCount = static_cast<int>(random() % 9);
        for (int i = 0; i < lineCount; ++i) {
            file += pieces[random() % pieces.size()];
            file += breaks[random() % breaks.size()];
        }
        if (random() % 3 == 0 && !file.empty()) {
            // an unterminated last line
            while (!file.empty() && (file.back() == '\r' || file.back() == '\n')) {
                file.pop_back();
            }
        }
        for (const std::string& input : {file, Utf16(file)}) {
            CAPTURE(input);
            CHECK(ini_invariants::CheckWrite(input, "Engine.GameEngine", "bSmoothFrameRate", "True") == "");
            CHECK(ini_invariants::CheckWrite(input, "URL", "Port", "1") == "");
            CHECK(ini_invariants::CheckRestore(input, "Engine.GameEngine", "bSmoothFrameRate", "True") == "");
        }
    }
}

TEST_CASE("the invariant check catches a writer that breaks its promises")
{
    // The check itself must fail on wrong output, or the property test above proves nothing.
    using ini_invariants::CheckOneLineChange;
    const std::string in = H + "A=1\r\n  bSmoothFrameRate = False\r\n[X]\r\nB=2";
    const std::string s = "Engine.GameEngine";
    const std::string k = "bSmoothFrameRate";
    const std::string v = "True";
    CHECK(CheckOneLineChange(in, Patch(in), s, k, v) == "");
    CHECK(CheckOneLineChange(in, H + "A=1\r\n  bSmoothFrameRate =True\r\n[X]\r\nB=2", s, k, v) != "");
    CHECK(CheckOneLineChange(in, H + "A=1\r\n  bSmoothFrameRate = True\r\n[X]\r\nB=2\r\n", s, k, v) != "");
    CHECK(CheckOneLineChange(in, H + "A=1\r\n  bSmoothFrameRate = True\n[X]\r\nB=2", s, k, v) != "");
    CHECK(CheckOneLineChange(in, H + "A=2\r\n  bSmoothFrameRate = True\r\n[X]\r\nB=2", s, k, v) != "");
    CHECK(CheckOneLineChange(H, H + N + N, s, k, v) != "");
    CHECK(CheckOneLineChange(H, H + "\r\n" + N, s, k, v) != "");
}
