#pragma once
// A small PE image for the import check's tests, i386 or x86-64: one import
// descriptor, a delay-import directory and the code and data that read the
// slots as each test asks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pe::fixture {

enum class Arch { I386, X8664 };

// The import slots of the fixture image. Alpha is an ordinary import (the
// file holds its hint/name RVA) followed by the descriptor's terminator;
// Gamma and Delta lie after it inside the import address table directory,
// as MinGW's linker lays out delay-load slots, Gamma holding its thunk and
// Delta zero; Epsilon is the zero slot of a delay-import directory.
enum class SlotId { Alpha, Terminator, Gamma, Delta, Epsilon };

enum class Form { Call, Jump, Move, MoveR9 };

struct Reference {
    Form form;
    SlotId slot;
    bool fromData = false;  // from a section that is not code
};

constexpr std::uint32_t TextRva = 0x1000, IdataRva = 0x2000, RelocRva = 0x3000, DataRva = 0x4000;
constexpr std::uint32_t TextRaw = 0x400, IdataRaw = 0x600, RelocRaw = 0xA00, DataRaw = 0xC00, FileSize = 0xE00;
constexpr std::uint32_t IltRva = 0x2040, IatRva = 0x2100, DelayDescriptorRva = 0x2200, DelayIatRva = 0x2240,
                        DelayIntRva = 0x2260;
constexpr std::uint32_t NamesRva = 0x2180;  // hint/name entries, 16 bytes apart

class Builder {
public:
    // dll: the name the import descriptor (and the delay-import one) gives,
    // up to 47 characters.
    explicit Builder(Arch arch, std::string dll = "KERNEL32.dll")
        : arch_(arch), dll_(std::move(dll)), bytes_(FileSize, 0)
    {
    }

    std::uint64_t ImageBase() const { return arch_ == Arch::I386 ? 0x400000 : 0x140000000; }
    unsigned Ptr() const { return arch_ == Arch::I386 ? 4 : 8; }

    std::uint32_t SlotRva(SlotId slot) const
    {
        switch (slot) {
        case SlotId::Alpha: return IatRva;
        case SlotId::Terminator: return IatRva + Ptr();
        case SlotId::Gamma: return IatRva + 2 * Ptr();
        case SlotId::Delta: return IatRva + 3 * Ptr();
        case SlotId::Epsilon: return DelayIatRva;
        }
        return 0;
    }

    std::vector<std::uint8_t> Build(const std::vector<Reference>& references, bool withRelocations = true)
    {
        Headers(withRelocations);
        Imports();
        std::uint32_t text = 0;
        std::uint32_t data = 0;
        std::vector<std::uint32_t> fixups;
        for (const Reference& r : references) {
            std::uint32_t& at = r.fromData ? data : text;
            const std::uint32_t rva = (r.fromData ? DataRva : TextRva) + at;
            std::uint32_t raw = (r.fromData ? DataRaw : TextRaw) + at;
            std::vector<std::uint8_t> opcode;
            switch (r.form) {
            case Form::Call: opcode = {0xFF, 0x15}; break;
            case Form::Jump: opcode = arch_ == Arch::I386 ? std::vector<std::uint8_t>{0xFF, 0x25}
                                                          : std::vector<std::uint8_t>{0x48, 0xFF, 0x25}; break;
            case Form::Move: opcode = arch_ == Arch::I386 ? std::vector<std::uint8_t>{0x8B, 0x05}
                                                          : std::vector<std::uint8_t>{0x48, 0x8B, 0x05}; break;
            case Form::MoveR9: opcode = {0x4C, 0x8B, 0x0D}; break;
            }
            for (std::uint8_t b : opcode) bytes_[raw++] = b;
            const std::uint32_t field = rva + static_cast<std::uint32_t>(opcode.size());
            if (arch_ == Arch::I386) {
                Put(raw, 4, ImageBase() + SlotRva(r.slot));
                fixups.push_back(field);
            } else {
                Put(raw, 4, SlotRva(r.slot) - (field + 4));
            }
            at += static_cast<std::uint32_t>(opcode.size()) + 4 + 2;  // two bytes apart
        }
        if (arch_ == Arch::I386 && withRelocations) Relocations(fixups);
        return bytes_;
    }

private:
    void Put(std::size_t at, unsigned size, std::uint64_t value)
    {
        for (unsigned i = 0; i < size; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::size_t RawOf(std::uint32_t idataRva) const { return IdataRaw + (idataRva - IdataRva); }

    void Directory(std::size_t directories, int index, std::uint32_t rva, std::uint32_t size)
    {
        Put(directories + index * 8, 4, rva);
        Put(directories + index * 8 + 4, 4, size);
    }

    void Headers(bool withRelocations)
    {
        bytes_[0] = 'M';
        bytes_[1] = 'Z';
        Put(0x3C, 4, 0x80);
        Put(0x80, 4, 0x00004550);
        const std::size_t coff = 0x84;
        const bool i386 = arch_ == Arch::I386;
        const unsigned optionalSize = i386 ? 224 : 240;
        Put(coff, 2, i386 ? 0x014C : 0x8664);
        Put(coff + 2, 2, 4);
        Put(coff + 16, 2, optionalSize);
        const std::size_t optional = coff + 20;
        Put(optional, 2, i386 ? 0x010B : 0x020B);
        if (i386) {
            Put(optional + 28, 4, ImageBase());
        } else {
            Put(optional + 24, 8, ImageBase());
        }
        const std::size_t count = optional + (i386 ? 92 : 108);
        Put(count, 4, 16);
        const std::size_t directories = count + 4;
        Directory(directories, 1, IdataRva, 40);
        if (withRelocations && i386) Directory(directories, 5, RelocRva, 0x200);
        Directory(directories, 12, IatRva, 4 * Ptr());
        Directory(directories, 13, DelayDescriptorRva, 64);

        struct Row {
            const char* name;
            std::uint32_t rva, raw, size, flags;
        };
        const Row rows[] = {
            {".text", TextRva, TextRaw, 0x200, 0x60000020},
            {".idata", IdataRva, IdataRaw, 0x400, 0xC0000040},
            {".reloc", RelocRva, RelocRaw, 0x200, 0x42000040},
            {".data", DataRva, DataRaw, 0x200, 0xC0000040},
        };
        std::size_t at = optional + optionalSize;
        for (const Row& row : rows) {
            for (std::size_t i = 0; row.name[i] != '\0'; ++i) bytes_[at + i] = static_cast<std::uint8_t>(row.name[i]);
            Put(at + 8, 4, row.size);
            Put(at + 12, 4, row.rva);
            Put(at + 16, 4, row.size);
            Put(at + 20, 4, row.raw);
            Put(at + 36, 4, row.flags);
            at += 40;
        }
    }

    void Imports()
    {
        const char* names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
        for (int i = 0; i < 5; ++i) {
            const std::size_t at = RawOf(NamesRva + 16 * i) + 2;
            for (std::size_t c = 0; names[i][c] != '\0'; ++c) bytes_[at + c] = static_cast<std::uint8_t>(names[i][c]);
        }
        const std::uint32_t dllName = NamesRva + 16 * 5;
        for (std::size_t c = 0; c < dll_.size() && c < 47; ++c) {
            bytes_[RawOf(dllName) + c] = static_cast<std::uint8_t>(dll_[c]);
        }

        // One descriptor (Alpha), then the zero one.
        Put(RawOf(IdataRva), 4, IltRva);
        Put(RawOf(IdataRva + 12), 4, dllName);
        Put(RawOf(IdataRva + 16), 4, IatRva);
        // Lookup entries: Alpha, the terminator, then those beside Gamma and Delta.
        const std::uint32_t lookups[] = {NamesRva, 0, NamesRva + 32, NamesRva + 48};
        for (unsigned i = 0; i < 4; ++i) Put(RawOf(IltRva + i * Ptr()), Ptr(), lookups[i]);
        // In the file an ordinary slot holds its hint/name RVA; Gamma its thunk.
        const std::uint64_t slots[] = {NamesRva, 0, ImageBase() + TextRva + 0x100, 0};
        for (unsigned i = 0; i < 4; ++i) Put(RawOf(IatRva + i * Ptr()), Ptr(), slots[i]);

        // A delay-import descriptor with one function, Epsilon, whose slot is 0.
        Put(RawOf(DelayDescriptorRva), 4, 1);
        Put(RawOf(DelayDescriptorRva + 4), 4, dllName);
        Put(RawOf(DelayDescriptorRva + 12), 4, DelayIatRva);
        Put(RawOf(DelayDescriptorRva + 16), 4, DelayIntRva);
        Put(RawOf(DelayIntRva), Ptr(), NamesRva + 64);
    }

    void Relocations(const std::vector<std::uint32_t>& fixups)
    {
        // One block per page; every fixup here is below 0x1000 past its page.
        std::size_t at = RelocRaw;
        for (std::uint32_t page : {TextRva, DataRva}) {
            std::vector<std::uint16_t> entries;
            for (std::uint32_t f : fixups) {
                if (f >= page && f < page + 0x1000) entries.push_back(static_cast<std::uint16_t>(0x3000 | (f - page)));
            }
            if (entries.empty()) continue;
            if (entries.size() % 2 != 0) entries.push_back(0);  // padding entry, type 0
            Put(at, 4, page);
            Put(at + 4, 4, 8 + 2 * entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) Put(at + 8 + 2 * i, 2, entries[i]);
            at += 8 + 2 * entries.size();
        }
    }

    Arch arch_;
    std::string dll_;
    std::vector<std::uint8_t> bytes_;
};

inline const char* ArchName(Arch arch) { return arch == Arch::I386 ? "i386" : "x86-64"; }

}  // namespace pe::fixture
