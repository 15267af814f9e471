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
// Plain C++, no Windows headers: it runs natively on the build machine.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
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
};

struct BadImage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws BadImage when the bytes are not a PE image of those two machines
// or are cut short.
ImportSlotReport CheckImportSlots(std::span<const std::uint8_t> image);

}  // namespace pe
