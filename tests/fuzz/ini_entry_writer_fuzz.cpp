// libFuzzer target for the INI entry writer: any file, any line ends, either
// encoding. Every write must change or add exactly one line (or append the
// section), leave every other byte as it was, read back as the value and be
// idempotent; putting the entry back as the file had it must give the file
// again. The sanitizers catch the rest. Built by scripts/fuzz.sh.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/support/ini_entry_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem =
        ini_invariants::CheckFuzzInput(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "INI entry writer: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
