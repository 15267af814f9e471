#pragma once
// Reads a PE image (an .exe as it lies on disk) and finds code that reads an
// import slot whose value in the file is zero. The loader fills an ordinary
// slot whatever it holds, but a delay-load slot must hold its load thunk:
// one that is zero jumps to address 0 at the first call.
//
// Import slots: the first-thunk arrays of the import directory, the address
// tables of the delay-import directory, and the whole import address table
// directory (where MinGW's linker puts delay-load slots without a
// delay-import directory). Reads from code: for i386 the base relocations
// that lie in executable sections (every absolute address embedded in the
// code has one); for x86-64 the RIP-relative forms that read memory, that is
// call, jmp and mov through [rip+disp32].
//
// It also lists the DLLs the image imports at load time (the import
// directory's), which the loader looks for before any of the program's code
// runs, and says which of them Windows always takes from the system folder.
//
// Plain C++, no Windows headers: it runs natively on the build machine.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pe {

struct ZeroSlotRead {
    std::uint64_t code = 0;  // address of the reading instruction's field
    std::uint64_t slot = 0;  // address of the slot
    std::string name;        // the imported name, where the image tells it
};

struct ImportSlotReport {
    std::string machine;   // "i386" or "x86-64"
    std::size_t slots = 0;  // import slots found
    std::size_t reads = 0;  // places in code that read one of them
    std::vector<ZeroSlotRead> zeroReads;
    std::vector<std::string> loadTimeDlls;  // as the import directory names them, in its order
};

struct BadImage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws BadImage when the bytes are not a PE image of those two machines
// or are cut short.
ImportSlotReport CheckImportSlots(std::span<const std::uint8_t> image);

// Whether an exe may import this DLL at load time: one of the KnownDLLs that
// Windows 7 to 11 share, which are always loaded from the system folder, or
// comctl32, which the manifest binds to the system's side-by-side copy. Any
// other is looked for in the exe's own folder first, before the program can
// harden its DLL search: it must be delay-loaded. Case does not matter; the
// ".dll" may be left off.
bool IsSystemDllForLoadTime(std::string_view dll);

}  // namespace pe
