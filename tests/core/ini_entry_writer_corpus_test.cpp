#include <doctest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ini_entry_invariants.h"

// The inputs the fuzzer kept (scripts/fuzz.sh): every one of them must still
// keep the writer's promises, here under the native sanitizers.
TEST_CASE("the fuzz corpus keeps every promise of the INI entry writer")
{
    const auto corpus = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CAPTURE(entry.path().filename().string());
        CHECK(ini_invariants::CheckFuzzInput(data) == "");
        ++replayed;
    }
    // An empty or missing corpus would make this test pass without testing anything.
    CHECK(replayed >= 50);
}
