// The import_slot_check program itself, as scripts/test.sh runs it on the
// two Tarvelo.exe builds: small images written to files, and the exit status
// and the lines it prints. A check that finds the fault and still exits 0
// would let make test pass an exe that jumps to address 0.

#include <doctest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/pe/pe_builder.h"

using namespace pe::fixture;

namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed again.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "import_slot_check.XXXXXX").string();
        REQUIRE(mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const fs::path file = path_ / name;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    fs::path Missing() const { return path_ / "no such file.exe"; }

private:
    fs::path path_;
};

struct Outcome {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string output;
};

Outcome RunCheck(const std::vector<fs::path>& files)
{
    std::string command = "'" TARVELO_IMPORT_SLOT_CHECK "'";
    for (const fs::path& file : files) command += " '" + file.string() + "'";
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    REQUIRE(pipe != nullptr);
    Outcome outcome;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
    const int wait = pclose(pipe);
    if (wait != -1 && WIFEXITED(wait)) outcome.status = WEXITSTATUS(wait);
    return outcome;
}

std::vector<std::uint8_t> Image(Arch arch, const std::vector<Reference>& references,
                                const std::string& dll = "KERNEL32.dll")
{
    return Builder(arch, dll).Build(references);
}

}  // namespace

TEST_CASE("import_slot_check exits 1 on a zero slot read or a DLL loaded from beside the exe, 2 on what it cannot read")
{
    const ScratchFolder folder;
    const fs::path sound = folder.Write("sound.exe", Image(Arch::I386, {{Form::Call, SlotId::Alpha}, {Form::Call, SlotId::Gamma}}));
    const fs::path sound64 = folder.Write("sound64.exe", Image(Arch::X8664, {{Form::Call, SlotId::Gamma}}, "user32.dll"));
    const fs::path zeroRead = folder.Write("zero.exe", Image(Arch::I386, {{Form::Call, SlotId::Alpha}, {Form::Call, SlotId::Delta}}));
    const fs::path zeroRead64 = folder.Write("zero64.exe", Image(Arch::X8664, {{Form::Call, SlotId::Epsilon}}));
    const fs::path uxtheme = folder.Write("uxtheme.exe", Image(Arch::I386, {{Form::Call, SlotId::Alpha}}, "UxTheme.dll"));
    const fs::path oleacc64 = folder.Write("oleacc64.exe", Image(Arch::X8664, {{Form::Call, SlotId::Alpha}}, "OLEACC.dll"));
    const fs::path unread = folder.Write("unread.exe", Image(Arch::I386, {}));
    std::vector<std::uint8_t> text(Image(Arch::I386, {{Form::Call, SlotId::Alpha}}));
    text[0] = 'Z';
    const fs::path notPe = folder.Write("not-pe.exe", text);

    struct Case {
        std::string what;
        std::vector<fs::path> files;
        int status;
        std::vector<std::string> said;  // parts of the output, each must appear
    };
    const Case cases[] = {
        {"sound images", {sound, sound64}, 0, {"none of a slot that is 0", "are all system DLLs"}},
        {"a zero slot read, i386", {zeroRead}, 1, {"reads import slot 0x", "(Delta), which is 0 in the file"}},
        {"a zero slot read, x86-64", {zeroRead64}, 1, {"(Epsilon), which is 0 in the file"}},
        {"UxTheme imported at load time", {uxtheme}, 1, {"imports UxTheme.dll at load time"}},
        {"oleacc imported at load time, x86-64", {oleacc64}, 1, {"imports OLEACC.dll at load time"}},
        {"no code reads a slot", {unread}, 1, {"nothing to judge"}},
        {"one bad file among sound ones", {sound, zeroRead, sound64}, 1, {"(Delta)"}},
        {"not a PE image", {notPe}, 2, {"not a PE image"}},
        {"a missing file", {folder.Missing()}, 2, {"cannot be read"}},
        {"what it cannot read outweighs a fault", {zeroRead, notPe}, 2, {"(Delta)", "not a PE image"}},
        {"no file at all", {}, 2, {"usage"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        const Outcome outcome = RunCheck(c.files);
        CAPTURE(outcome.output);
        CHECK(outcome.status == c.status);
        for (const std::string& part : c.said) {
            CHECK(outcome.output.find(part) != std::string::npos);
        }
    }
}
