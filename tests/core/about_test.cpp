#include <doctest.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "core/errors.h"
#include "fake_platform.h"
#include "info/about.h"

namespace {

constexpr const char* NtKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* NineXKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr std::uint32_t RegBinary = 3;
constexpr std::uint32_t RegMultiSz = 7;

// A value whose two queries both succeeded, with data as the registry holds it.
RegistryValueRaw Value(const std::string& data, std::uint32_t type = RegSz)
{
    return {true, type, static_cast<std::uint32_t>(data.size()), true, data};
}

// A REG_DWORD value as the registry holds it: four bytes, little-endian.
RegistryValueRaw Dword(std::uint32_t number)
{
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(number >> (8 * i));
    }
    return Value(bytes, RegDword);
}

// The label: logs into the platform's call list so that the order of the
// stages against the system calls shows.
class FakeLabel : public TextControl {
public:
    explicit FakeLabel(FakePlatform& platform) : platform_(platform) {}

    std::string text;
    std::vector<std::string> texts;  // every caption set, in order

    std::string GetText() override
    {
        platform_.calls.push_back("GetText");
        return text;
    }
    void SetText(const std::string& value) override
    {
        platform_.calls.push_back("SetText");
        text = value;
        texts.push_back(value);
    }

private:
    FakePlatform& platform_;
};

// The name and version Windows 8.1 to 11 hold, without the version numbers
// of Windows 10 and later; 2 GiB minus 1 MiB of memory, 870 MB of it in use.
FakePlatform Windows10()
{
    FakePlatform platform;
    platform.memory = {2146435072, 2146435072 - 911867904};
    platform.fileVersion = FileVersionNumbers{0, 2, 0, 35};
    platform.platformId = PlatformWin32Nt;
    platform.registry[std::string(NtKey) + "|ProductName"] = Value(std::string("Windows 10 Pro\0", 15));
    platform.registry[std::string(NtKey) + "|CurrentVersion"] = Value(std::string("6.3\0", 4));
    return platform;
}

const std::string Lines1To4 =
    "Version 0.2.0.35 - October 2007\n\r"
    "Author: Brannoc && Kessaly\n\r"
    "e-mail: tarvelo@example.org\n\r"
    "\n\r";
const std::string Line5 = "Windows 10 Pro (version 6.3)\n\r";
const std::string Line6 = "Memory: 870 MB / 2047 MB";

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST_CASE("the About text is built in three stages after one memory reading")
{
    FakePlatform platform = Windows10();
    FakeLabel label(platform);

    UpdateAboutText(platform, label);

    const std::vector<std::string> stages = {Lines1To4, Lines1To4 + Line5,
                                             Lines1To4 + Line5 + Line6};
    CHECK(label.texts == stages);

    // Five line feed + carriage return pairs, two of them adjacent, none last.
    CHECK(Count(label.text, "\n\r") == 5);
    CHECK(Count(label.text, "\n\r\n\r") == 1);
    CHECK(Count(label.text, "\r\n") == 1);  // only inside the adjacent pairs
    CHECK(label.text.back() != '\r');

    // The registry is read for the Windows line, between the first stage and
    // the second; which value comes first is no concern of the page.
    std::vector<std::string> calls;
    std::size_t registryReads = 0;
    for (const std::string& call : platform.calls) {
        if (call.rfind("Registry ", 0) == 0) {
            CHECK((!calls.empty() && calls.back() == "GetWindowsPlatformId"));
            ++registryReads;
        } else {
            calls.push_back(call);
        }
    }
    CHECK(registryReads > 0);
    CHECK(calls == std::vector<std::string>{
                       "GetMemoryStatus",
                       "GetModulePath",
                       "GetFileVersion C:\\Tools\\Tarvelo.exe",
                       "SetText",
                       "GetText",
                       "GetWindowsPlatformId",
                       "SetText",
                       "GetText",
                       "SetText",
                   });
}

TEST_CASE("every visit rebuilds the About text from the start")
{
    FakePlatform platform = Windows10();
    FakeLabel label(platform);
    label.text = "left over from elsewhere";

    UpdateAboutText(platform, label);
    platform.memory = {25769803776, 8589934592};  // 24 GiB, 16 GiB in use
    platform.fileVersion = std::nullopt;          // no version resource
    UpdateAboutText(platform, label);

    CHECK(label.text ==
          "Version 0 - October 2007\n\r"
          "Author: Brannoc && Kessaly\n\r"
          "e-mail: tarvelo@example.org\n\r"
          "\n\r" +
              Line5 + "Memory: 16384 MB / 24576 MB");
}

TEST_CASE("a registry error in stage 2 leaves the first four lines and escapes")
{
    FakePlatform platform = Windows10();
    FakeLabel label(platform);
    UpdateAboutText(platform, label);  // a full text from an earlier visit
    platform.registry[std::string(NtKey) + "|ProductName"] = Value("\x0a\0\0\0", RegDword);
    label.texts.clear();

    CHECK_THROWS_WITH_AS(UpdateAboutText(platform, label), "Invalid data type for 'ProductName'",
                         ERegistryException);

    CHECK(label.texts == std::vector<std::string>{Lines1To4});
    CHECK(label.text == Lines1To4);

    // With the version unreadable too, the name's error is still the one told.
    platform.registry[std::string(NtKey) + "|CurrentVersion"] = {true, RegSz, 8, false, ""};
    CHECK_THROWS_WITH_AS(UpdateAboutText(platform, label), "Invalid data type for 'ProductName'",
                         ERegistryException);
    CHECK(label.text == Lines1To4);
}

TEST_CASE("the memory line: in use is total minus available, never below 0")
{
    struct Case {
        MemoryStatus memory;
        const char* line;
    };
    const Case cases[] = {
        {{4294967296, 1073741824}, "Memory: 3072 MB / 4096 MB"},
        {{4294967296, 4294967296}, "Memory: 0 MB / 4096 MB"},
        {{4294967296, 0}, "Memory: 4096 MB / 4096 MB"},
        // More available than total, as seen under emulation: 0 in use, not a wrap.
        {{4080218931, 26628797235}, "Memory: 0 MB / 3891 MB"},
        {{4294967296, 4294967297}, "Memory: 0 MB / 4096 MB"},
        {{0, 1}, "Memory: 0 MB / 0 MB"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.memory.totalPhys);
        CAPTURE(c.memory.availPhys);
        FakePlatform platform = Windows10();
        platform.memory = c.memory;
        FakeLabel label(platform);
        UpdateAboutText(platform, label);
        CHECK(label.text == Lines1To4 + Line5 + c.line);
    }
}

TEST_CASE("memory figures in whole megabytes, exact halves rounded up")
{
    struct Case {
        std::uint64_t bytes;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0 MB"},
        {524287, "0 MB"},
        {524288, "1 MB"},
        {2621440, "3 MB"},  // 2.5: rounding half to even would give 2
        {911867904, "870 MB"},
        {2146435072, "2047 MB"},
        {4294967295, "4096 MB"},
        {25769803776, "24576 MB"},                     // 24 GiB
        {17180393472, "16385 MB"},                     // 16 GiB and a half MiB
        {std::numeric_limits<std::uint64_t>::max(), "17592186044416 MB"},  // no overflow
    };
    for (const auto& c : cases) {
        CAPTURE(c.bytes);
        CHECK(FormatMegabytes(c.bytes) == c.expected);
    }
}

TEST_CASE("the file version text")
{
    CHECK(FormatFileVersion(FileVersionNumbers{1, 2, 3, 4}) == "1.2.3.4");
    CHECK(FormatFileVersion(FileVersionNumbers{65535, 0, 1, 65535}) == "65535.0.1.65535");
    CHECK(FormatFileVersion(std::nullopt) == "0");

    FakePlatform platform;
    platform.fileVersion = FileVersionNumbers{0, 2, 0, 35};
    CHECK(GetFileVersionText(platform, "D:\\x.exe") == "0.2.0.35");
    CHECK(platform.calls == std::vector<std::string>{"GetFileVersion D:\\x.exe"});
}

TEST_CASE("the Windows text for each platform id")
{
    // Each platform reads its own key only: the other key holds a value that
    // would fail the line if it were read.
    const RegistryValueRaw unreadable{true, RegSz, 8, false, ""};
    struct Case {
        std::uint32_t platformId;
        bool nineXKeyUnreadable;
        bool ntKeyUnreadable;
        const char* expected;
    };
    const Case cases[] = {
        {0, true, true, "Windows 3.1 (version )"},
        {1, false, true, "Windows 98 (version 4.10.2222)"},
        {2, true, false, "Windows 10 Pro (version 6.3)"},
        {3, true, true, " (version )"},
        {0xFFFFFFFF, true, true, " (version )"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.platformId);
        FakePlatform platform = Windows10();
        platform.platformId = c.platformId;
        platform.registry[std::string(NineXKey) + "|ProductName"] = Value("Windows 98");
        platform.registry[std::string(NineXKey) + "|VersionNumber"] = Value("4.10.2222");
        for (const auto& [key, spoil] : {std::pair{NineXKey, c.nineXKeyUnreadable}, std::pair{NtKey, c.ntKeyUnreadable}}) {
            if (spoil) {
                for (const char* name : {"ProductName", "CurrentVersion", "VersionNumber", "CurrentMajorVersionNumber",
                                         "CurrentMinorVersionNumber", "CurrentBuildNumber"}) {
                    platform.registry[std::string(key) + "|" + name] = unreadable;
                }
            }
        }
        CHECK(GetWindowsVersionText(platform) == c.expected);
    }
}

TEST_CASE("missing or empty registry values leave their piece empty")
{
    FakePlatform platform = Windows10();
    platform.registry.erase(std::string(NtKey) + "|CurrentVersion");
    CHECK(GetWindowsVersionText(platform) == "Windows 10 Pro (version )");

    platform.registry.clear();  // as when the key cannot be opened
    CHECK(GetWindowsVersionText(platform) == " (version )");
}

TEST_CASE("Windows 10 and 11 named by their version numbers, older Windows as before")
{
    // What the registry holds; a missing optional is a missing value.
    struct Registry {
        const char* productName;
        const char* currentVersion;
        std::optional<RegistryValueRaw> major;
        std::optional<RegistryValueRaw> minor;
        std::optional<RegistryValueRaw> build;
    };
    struct Case {
        std::string what;
        Registry registry;
        const char* expected;
    };
    const RegistryValueRaw ten = Dword(10);
    const RegistryValueRaw zero = Dword(0);
    const Case cases[] = {
        {"Windows 11", {"Windows 10 Pro", "6.3", ten, zero, Value("22631")}, "Windows 11 Pro (version 10.0.22631)"},
        {"Windows 11's first build", {"Windows 10 Home", "6.3", ten, zero, Value(std::string("22000\0", 6))},
         "Windows 11 Home (version 10.0.22000)"},
        {"Windows 11, the name's rest kept wherever it stands",
         {"Microsoft Windows 10 Enterprise LTSC", "6.3", ten, zero, Value("26100")},
         "Microsoft Windows 11 Enterprise LTSC (version 10.0.26100)"},
        {"Windows 11, the name outside code page 1252", {"Windows 10 Профессиональная", "6.3", ten, zero, Value("22631")},
         "Windows 11 Профессиональная (version 10.0.22631)"},
        {"Windows 11 already named so", {"Windows 11 Pro", "6.3", ten, zero, Value("22631")},
         "Windows 11 Pro (version 10.0.22631)"},
        {"Windows 11, the bare name", {"Windows 10", "6.3", ten, zero, Value("22631")}, "Windows 11 (version 10.0.22631)"},
        // "Windows 10" only as a whole word: a name Windows never writes is left as it is.
        {"Windows 11, a digit right after the 10", {"Windows 100", "6.3", ten, zero, Value("22631")},
         "Windows 100 (version 10.0.22631)"},
        {"Windows 11, a letter right after the 10", {"Windows 10Pro", "6.3", ten, zero, Value("22631")},
         "Windows 10Pro (version 10.0.22631)"},
        {"Windows 11, a letter outside code page 1252 right after the 10", {"Windows 10Про", "6.3", ten, zero, Value("22631")},
         "Windows 10Про (version 10.0.22631)"},
        {"Windows 10", {"Windows 10 Pro", "6.3", ten, zero, Value("19045")}, "Windows 10 Pro (version 10.0.19045)"},
        {"the last build before Windows 11", {"Windows 10", "6.3", ten, zero, Value("21999")},
         "Windows 10 (version 10.0.21999)"},
        {"a server of Windows 11's time", {"Windows Server 2025 Datacenter", "6.3", ten, zero, Value("26100")},
         "Windows Server 2025 Datacenter (version 10.0.26100)"},
        {"no product name", {nullptr, "6.3", ten, zero, Value("22631")}, " (version 10.0.22631)"},
        {"Windows 8.1", {"Windows 8.1 Pro", "6.3", {}, {}, Value("9600")}, "Windows 8.1 Pro (version 6.3)"},
        {"Windows 7", {"Windows 7 Professional", "6.1", {}, {}, Value("7601")}, "Windows 7 Professional (version 6.1)"},
        {"only the build", {"Windows 10 Pro", "6.3", {}, {}, Value("22631")}, "Windows 10 Pro (version 6.3)"},
        {"major present, build missing", {"Windows 10 Pro", "6.3", ten, zero, {}}, "Windows 10 Pro (version 6.3)"},
        {"major present, minor missing", {"Windows 10 Pro", "6.3", ten, {}, Value("22631")},
         "Windows 10 Pro (version 6.3)"},
        {"build not a number", {"Windows 10 Pro", "6.3", ten, zero, Value("22631a")}, "Windows 10 Pro (version 6.3)"},
        {"build with a sign", {"Windows 10 Pro", "6.3", ten, zero, Value("+22631")}, "Windows 10 Pro (version 6.3)"},
        {"build empty", {"Windows 10 Pro", "6.3", ten, zero, Value(std::string("\0", 1))},
         "Windows 10 Pro (version 6.3)"},
        {"build beyond 32 bits", {"Windows 10 Pro", "6.3", ten, zero, Value("4294967296")},
         "Windows 10 Pro (version 6.3)"},
        {"build as a number", {"Windows 10 Pro", "6.3", ten, zero, Dword(22631)}, "Windows 10 Pro (version 6.3)"},
        {"build unreadable", {"Windows 10 Pro", "6.3", ten, zero, RegistryValueRaw{true, RegSz, 12, false, ""}},
         "Windows 10 Pro (version 6.3)"},
        {"major as text", {"Windows 10 Pro", "6.3", Value("10"), zero, Value("22631")}, "Windows 10 Pro (version 6.3)"},
        {"major of two bytes", {"Windows 10 Pro", "6.3", Value(std::string("\x0a\0", 2), RegDword), zero, Value("22631")},
         "Windows 10 Pro (version 6.3)"},
        {"major unreadable", {"Windows 10 Pro", "6.3", RegistryValueRaw{true, RegDword, 4, false, ""}, zero, Value("22631")},
         "Windows 10 Pro (version 6.3)"},
        {"numbers above 255", {"Windows 10 Pro", "6.3", Dword(0x01020304), Dword(65536), Value("22631")},
         "Windows 11 Pro (version 16909060.65536.22631)"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        FakePlatform platform = Windows10();
        platform.registry.clear();
        const auto put = [&](const char* name, const std::optional<RegistryValueRaw>& value) {
            if (value) {
                platform.registry[std::string(NtKey) + "|" + name] = *value;
            }
        };
        put("ProductName", c.registry.productName ? std::optional(Value(c.registry.productName)) : std::nullopt);
        put("CurrentVersion", Value(c.registry.currentVersion));
        put("CurrentMajorVersionNumber", c.registry.major);
        put("CurrentMinorVersionNumber", c.registry.minor);
        put("CurrentBuildNumber", c.registry.build);
        CHECK(GetWindowsVersionText(platform) == c.expected);
    }
}

TEST_CASE("on Windows 11 a name or CurrentVersion that cannot be read still fails as before")
{
    const auto windows11 = [] {
        FakePlatform platform = Windows10();
        platform.registry[std::string(NtKey) + "|CurrentMajorVersionNumber"] = Dword(10);
        platform.registry[std::string(NtKey) + "|CurrentMinorVersionNumber"] = Dword(0);
        platform.registry[std::string(NtKey) + "|CurrentBuildNumber"] = Value("22631");
        return platform;
    };
    FakePlatform platform = windows11();
    CHECK(GetWindowsVersionText(platform) == "Windows 11 Pro (version 10.0.22631)");

    platform = windows11();
    platform.registry[std::string(NtKey) + "|ProductName"] = Dword(10);
    CHECK_THROWS_WITH_AS(GetWindowsVersionText(platform), "Invalid data type for 'ProductName'", ERegistryException);
    platform = windows11();
    platform.registry[std::string(NtKey) + "|CurrentVersion"] = {true, RegSz, 8, false, ""};
    CHECK_THROWS_WITH_AS(GetWindowsVersionText(platform), "Failed to get data for 'CurrentVersion'",
                         ERegistryException);
}

TEST_CASE("reading one registry value as text")
{
    struct Case {
        const char* what;
        RegistryValueRaw raw;
        const char* expected;
    };
    const Case cases[] = {
        {"missing", RegistryValueRaw{}, ""},
        {"empty, never read", {true, RegSz, 0, false, ""}, ""},
        {"empty of another type", {true, RegDword, 0, false, ""}, ""},
        {"only a NUL", Value(std::string("\0", 1)), ""},
        {"string", Value(std::string("Windows XP\0", 11)), "Windows XP"},
        {"string without its NUL", Value("5.1"), "5.1"},
        {"cut at the first NUL", Value(std::string("abc\0def\0", 8)), "abc"},
        {"expandable, not expanded", Value(std::string("%SystemRoot%\\x\0", 15), RegExpandSz),
         "%SystemRoot%\\x"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        CHECK(RegistryText("ProductName", c.raw) == c.expected);
    }
}

TEST_CASE("registry values that cannot be read as text raise an error naming them")
{
    struct Case {
        RegistryValueRaw raw;
        const char* message;
    };
    const Case cases[] = {
        {{true, RegSz, 8, false, ""}, "Failed to get data for 'CurrentVersion'"},
        // The data query's failure is reported before the type is looked at.
        {{true, RegDword, 4, false, ""}, "Failed to get data for 'CurrentVersion'"},
        {Value(std::string("\x05\0\0\0", 4), RegDword), "Invalid data type for 'CurrentVersion'"},
        {Value("bytes", RegBinary), "Invalid data type for 'CurrentVersion'"},
        {Value(std::string("a\0b\0\0", 5), RegMultiSz), "Invalid data type for 'CurrentVersion'"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.message);
        CAPTURE(c.raw.type);
        CHECK_THROWS_WITH_AS(RegistryText("CurrentVersion", c.raw), c.message, ERegistryException);
    }

    // Through the Windows text: the name was read, the version fails.
    FakePlatform platform = Windows10();
    platform.registry[std::string(NtKey) + "|CurrentVersion"] = {true, RegSz, 4, false, ""};
    CHECK_THROWS_WITH_AS(GetWindowsVersionText(platform), "Failed to get data for 'CurrentVersion'",
                         ERegistryException);
}
