// import_slot_check FILE...: fails (exit status 1) when code in one of the
// PE files reads an import slot that is zero in the file, when it finds no
// code that reads an import slot at all (then it cannot judge the file), or
// when a file imports at load time a DLL that Windows does not always take
// from the system folder (the loader would look beside the exe first).
// Exit status 2: a file that cannot be read as a PE image.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/pe/import_slots.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) {
            std::printf("%s: cannot be read\n", argv[i]);
            status = 2;
            continue;
        }
        try {
            const pe::ImportSlotReport report = pe::CheckImportSlots(bytes);
            for (const pe::ZeroSlotRead& read : report.zeroReads) {
                std::printf("%s (%s): code at 0x%" PRIx64 " reads import slot 0x%" PRIx64 " (%s), which is 0 in the file:"
                            " the first call through it jumps to address 0\n",
                            argv[i], report.machine.c_str(), read.code, read.slot,
                            read.name.empty() ? "name unknown" : read.name.c_str());
            }
            if (!report.zeroReads.empty()) {
                status = std::max(status, 1);
            } else if (report.reads == 0) {
                std::printf("%s (%s): %zu import slots, but no code reads one: nothing to judge\n", argv[i],
                            report.machine.c_str(), report.slots);
                status = std::max(status, 1);
            } else {
                std::printf("%s (%s): %zu import slots, %zu reads from code, none of a slot that is 0 in the file\n",
                            argv[i], report.machine.c_str(), report.slots, report.reads);
            }
            std::size_t others = 0;
            for (const std::string& dll : report.loadTimeDlls) {
                if (!pe::IsSystemDllForLoadTime(dll)) {
                    std::printf("%s (%s): imports %s at load time, which Windows looks for in the exe's own folder"
                                " first, before the program can harden its DLL search: delay-load it\n",
                                argv[i], report.machine.c_str(), dll.empty() ? "a DLL without a readable name" : dll.c_str());
                    ++others;
                }
            }
            if (others != 0) {
                status = std::max(status, 1);
            } else {
                std::printf("%s (%s): the %zu DLLs imported at load time are all system DLLs that no copy beside the exe can replace\n",
                            argv[i], report.machine.c_str(), report.loadTimeDlls.size());
            }
        } catch (const pe::BadImage& e) {
            std::printf("%s: not a PE image this check reads: %s\n", argv[i], e.what());
            status = 2;
        }
    }
    return status;
}
