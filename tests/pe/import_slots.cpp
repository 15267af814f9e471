#include "tests/pe/import_slots.h"

#include <algorithm>
#include <map>
#include <optional>

namespace pe {

namespace {

constexpr std::uint16_t MachineI386 = 0x014C;
constexpr std::uint16_t MachineAmd64 = 0x8664;
constexpr std::uint16_t MagicPe32 = 0x010B;
constexpr std::uint16_t MagicPe32Plus = 0x020B;
constexpr std::uint32_t SectionExecutable = 0x20000000;
constexpr std::uint32_t SectionCode = 0x00000020;
constexpr std::uint16_t RelocationHighLow = 3;

enum Directory : std::size_t { ImportDirectory = 1, RelocationDirectory = 5, IatDirectory = 12, DelayImportDirectory = 13 };

// Upper bounds that only a corrupt image reaches: they keep a bad table from
// being walked for ever.
constexpr std::size_t MaxDescriptors = 4096;
constexpr std::size_t MaxEntries = 65536;

struct Section {
    std::uint32_t address = 0;  // RVA
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
    std::uint32_t flags = 0;

    std::uint32_t End() const { return address + std::max(virtualSize, rawSize); }
    bool Executable() const { return (flags & (SectionExecutable | SectionCode)) != 0; }
};

struct DataDirectory {
    std::uint32_t address = 0;
    std::uint32_t size = 0;
};

class Image {
public:
    explicit Image(std::span<const std::uint8_t> bytes) : bytes_(bytes)
    {
        if (bytes_.size() < 0x40 || bytes_[0] != 'M' || bytes_[1] != 'Z') throw BadImage("not an MZ executable");
        const std::size_t pe = FileInt(0x3C, 4);
        if (FileInt(pe, 4) != 0x00004550) throw BadImage("no PE signature");
        const std::size_t coff = pe + 4;
        const auto machine = static_cast<std::uint16_t>(FileInt(coff, 2));
        const std::size_t sectionCount = FileInt(coff + 2, 2);
        const std::size_t optionalSize = FileInt(coff + 16, 2);
        const std::size_t optional = coff + 20;
        const auto magic = static_cast<std::uint16_t>(FileInt(optional, 2));
        if (machine == MachineI386 && magic == MagicPe32) {
            pointerSize_ = 4;
            machine_ = "i386";
            imageBase_ = FileInt(optional + 28, 4);
        } else if (machine == MachineAmd64 && magic == MagicPe32Plus) {
            pointerSize_ = 8;
            machine_ = "x86-64";
            imageBase_ = FileInt(optional + 24, 8);
        } else {
            throw BadImage("neither an i386 nor an x86-64 PE image");
        }
        const std::size_t directoryCountAt = optional + (pointerSize_ == 4 ? 92 : 108);
        const std::size_t directoryCount = std::min<std::uint64_t>(FileInt(directoryCountAt, 4), 16);
        for (std::size_t i = 0; i < directoryCount; ++i) {
            const std::size_t at = directoryCountAt + 4 + i * 8;
            directories_[i] = {static_cast<std::uint32_t>(FileInt(at, 4)), static_cast<std::uint32_t>(FileInt(at + 4, 4))};
        }
        const std::size_t table = optional + optionalSize;
        for (std::size_t i = 0; i < sectionCount; ++i) {
            const std::size_t at = table + i * 40;
            sections_.push_back({static_cast<std::uint32_t>(FileInt(at + 12, 4)), static_cast<std::uint32_t>(FileInt(at + 8, 4)),
                                 static_cast<std::uint32_t>(FileInt(at + 16, 4)), static_cast<std::uint32_t>(FileInt(at + 20, 4)),
                                 static_cast<std::uint32_t>(FileInt(at + 36, 4))});
        }
    }

    const std::string& Machine() const { return machine_; }
    unsigned PointerSize() const { return pointerSize_; }
    std::uint64_t ImageBase() const { return imageBase_; }
    DataDirectory Directory(std::size_t index) const { return directories_[index]; }
    const std::vector<Section>& Sections() const { return sections_; }

    const Section* SectionOf(std::uint64_t rva) const
    {
        for (const Section& s : sections_) {
            if (rva >= s.address && rva < s.End()) return &s;
        }
        return nullptr;
    }

    // A little-endian value at an RVA as the loader lays it out (bytes past a
    // section's raw data are zero), or nothing outside every section.
    std::optional<std::uint64_t> Value(std::uint64_t rva, unsigned size) const
    {
        const Section* section = SectionOf(rva);
        if (section == nullptr || rva + size > section->End()) return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) {
            const std::uint64_t offset = rva + i - section->address;
            std::uint64_t byte = 0;
            if (offset < section->rawSize) {
                const std::uint64_t at = section->rawOffset + offset;
                if (at >= bytes_.size()) throw BadImage("a section runs past the end of the file");
                byte = bytes_[at];
            }
            value |= byte << (8 * i);
        }
        return value;
    }

    std::uint64_t Require(std::uint64_t rva, unsigned size) const
    {
        const auto value = Value(rva, size);
        if (!value) throw BadImage("a table points outside every section");
        return *value;
    }

    std::uint64_t Pointer(std::uint64_t rva) const { return Require(rva, pointerSize_); }

    // The name an import lookup entry stands for: "#n" for an ordinal, the
    // hint/name entry's text otherwise; empty when it is not readable.
    std::string ImportName(std::uint64_t entry) const
    {
        const std::uint64_t ordinalFlag = std::uint64_t{1} << (pointerSize_ * 8 - 1);
        if (entry & ordinalFlag) return "#" + std::to_string(entry & 0xFFFF);
        std::string name;
        for (std::uint64_t at = entry + 2; name.size() < 256; ++at) {
            const auto c = Value(at, 1);
            if (!c || *c == 0) break;
            if (*c < 0x21 || *c > 0x7E) return {};
            name += static_cast<char>(*c);
        }
        return name;
    }

    // A zero-terminated text at an RVA (a DLL name); empty when unreadable.
    std::string Text(std::uint64_t rva) const
    {
        std::string text;
        for (std::uint64_t at = rva; text.size() < 256; ++at) {
            const auto c = Value(at, 1);
            if (!c || *c == 0) break;
            text += static_cast<char>(*c);
        }
        return text;
    }

    // The raw bytes of a section as they lie in the file.
    std::span<const std::uint8_t> Raw(const Section& s) const
    {
        if (s.rawOffset > bytes_.size()) return {};
        return bytes_.subspan(s.rawOffset, std::min<std::size_t>(s.rawSize, bytes_.size() - s.rawOffset));
    }

private:
    std::uint64_t FileInt(std::size_t at, unsigned size) const
    {
        if (at + size > bytes_.size()) throw BadImage("the file is cut short");
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) value |= std::uint64_t{bytes_[at + i]} << (8 * i);
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::string machine_;
    unsigned pointerSize_ = 4;
    std::uint64_t imageBase_ = 0;
    DataDirectory directories_[16]{};
    std::vector<Section> sections_;
};

struct Slot {
    std::uint64_t value = 0;
    std::string name;
};

using Slots = std::map<std::uint64_t, Slot>;  // by RVA

// The slots beside one table of lookup entries, up to the table's
// terminator: the entries name what each slot imports.
void AddSlots(const Image& image, Slots& slots, std::uint64_t lookups, std::uint64_t first, bool terminatorIsSlot)
{
    const unsigned ptr = image.PointerSize();
    for (std::size_t i = 0; i < MaxEntries; ++i) {
        const std::uint64_t entry = image.Pointer(lookups + i * ptr);
        if (entry == 0 && !terminatorIsSlot) return;
        Slot& slot = slots[first + i * ptr];
        slot.value = image.Pointer(first + i * ptr);
        if (entry == 0) return;
        slot.name = image.ImportName(entry);
    }
}

void AddImportDirectory(const Image& image, Slots& slots, std::vector<std::string>& dlls)
{
    const DataDirectory directory = image.Directory(ImportDirectory);
    for (std::size_t d = 0; directory.address != 0 && d < MaxDescriptors; ++d) {
        const std::uint64_t at = directory.address + d * 20;
        const std::uint64_t lookups = image.Require(at, 4);
        const std::uint64_t name = image.Require(at + 12, 4);
        const std::uint64_t first = image.Require(at + 16, 4);
        if (lookups == 0 && name == 0 && first == 0) return;
        dlls.push_back(image.Text(name));
        // Without a lookup table the slots themselves say what is imported.
        // The loader stops at the terminator, but code could still read it.
        AddSlots(image, slots, lookups != 0 ? lookups : first, first, true);
    }
}

void AddDelayImportDirectory(const Image& image, Slots& slots)
{
    const DataDirectory directory = image.Directory(DelayImportDirectory);
    for (std::size_t d = 0; directory.address != 0 && d < MaxDescriptors; ++d) {
        // The RVA form, which every current linker writes.
        const std::uint64_t at = directory.address + d * 32;
        const std::uint64_t first = image.Require(at + 12, 4);
        const std::uint64_t lookups = image.Require(at + 16, 4);
        if (first == 0 && lookups == 0) return;
        AddSlots(image, slots, lookups, first, false);
    }
}

// MinGW's linker puts the slots of dlltool's delay libraries among the
// ordinary ones, inside the import address table directory, and writes no
// delay-import directory. Their names sit in the lookup tables at the same
// distance from the first lookup table as the slot from the first slot
// array, for both are laid out in the same order.
void AddIatDirectory(const Image& image, Slots& slots)
{
    const DataDirectory directory = image.Directory(IatDirectory);
    if (directory.address == 0) return;
    const unsigned ptr = image.PointerSize();
    std::optional<std::uint64_t> firstLookup;
    std::optional<std::uint64_t> firstSlot;
    const DataDirectory imports = image.Directory(ImportDirectory);
    for (std::size_t d = 0; imports.address != 0 && d < MaxDescriptors; ++d) {
        const std::uint64_t lookup = image.Require(imports.address + d * 20, 4);
        const std::uint64_t first = image.Require(imports.address + d * 20 + 16, 4);
        if (lookup == 0 && first == 0) break;
        if (lookup != 0 && (!firstSlot || first < *firstSlot)) {
            firstSlot = first;
            firstLookup = lookup;
        }
    }
    for (std::uint64_t at = directory.address; at + ptr <= std::uint64_t{directory.address} + directory.size; at += ptr) {
        if (slots.count(at) != 0) continue;
        Slot& slot = slots[at];
        slot.value = image.Pointer(at);
        if (firstSlot && at >= *firstSlot) {
            if (const auto entry = image.Value(*firstLookup + (at - *firstSlot), ptr); entry && *entry != 0) {
                slot.name = image.ImportName(*entry);
            }
        }
    }
}

void CountRead(ImportSlotReport& report, const Image& image, const Slots& slots, std::uint64_t codeRva,
               std::uint64_t slotRva)
{
    const auto slot = slots.find(slotRva);
    if (slot == slots.end()) return;
    ++report.reads;
    if (slot->second.value == 0) {
        report.zeroReads.push_back({image.ImageBase() + codeRva, image.ImageBase() + slotRva, slot->second.name});
    }
}

// Every absolute address in i386 code carries a base relocation: the fixups
// that lie in executable sections are exactly the code's references.
void FindReadsI386(const Image& image, const Slots& slots, ImportSlotReport& report)
{
    const DataDirectory relocations = image.Directory(RelocationDirectory);
    if (relocations.address == 0) throw BadImage("no base relocations: the code's references cannot be found");
    const std::uint64_t end = std::uint64_t{relocations.address} + relocations.size;
    for (std::uint64_t block = relocations.address; block + 8 <= end;) {
        const std::uint64_t page = image.Require(block, 4);
        const std::uint64_t size = image.Require(block + 4, 4);
        if (size < 8) break;
        for (std::uint64_t at = block + 8; at + 2 <= block + size; at += 2) {
            const std::uint64_t entry = image.Require(at, 2);
            if ((entry >> 12) != RelocationHighLow) continue;
            const std::uint64_t fixup = page + (entry & 0x0FFF);
            const Section* section = image.SectionOf(fixup);
            if (section == nullptr || !section->Executable()) continue;
            const auto address = image.Value(fixup, 4);
            if (address && *address >= image.ImageBase()) CountRead(report, image, slots, fixup, *address - image.ImageBase());
        }
        block += size;
    }
}

// x86-64 code reaches a slot RIP-relative: call or jmp [rip+disp32]
// (FF 15, FF 25, with or without a REX prefix) or mov r64, [rip+disp32]
// (REX.W 8B with ModRM 00 reg 101).
void FindReadsX8664(const Image& image, const Slots& slots, ImportSlotReport& report)
{
    const auto disp32 = [](std::span<const std::uint8_t> b, std::size_t at) {
        const std::uint32_t u = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
        return static_cast<std::int64_t>(static_cast<std::int32_t>(u));
    };
    for (const Section& section : image.Sections()) {
        if (!section.Executable()) continue;
        const std::span<const std::uint8_t> code = image.Raw(section);
        for (std::size_t p = 0; p + 6 <= code.size(); ++p) {
            std::size_t field = 0;
            std::size_t next = 0;
            if (code[p] == 0xFF && (code[p + 1] == 0x15 || code[p + 1] == 0x25)) {
                field = p + 2;
                next = p + 6;
            } else if ((code[p] & 0xFB) == 0x48 && p + 7 <= code.size() && code[p + 1] == 0x8B &&
                       (code[p + 2] & 0xC7) == 0x05) {
                field = p + 3;
                next = p + 7;
            } else {
                continue;
            }
            const std::int64_t target = static_cast<std::int64_t>(section.address + next) + disp32(code, field);
            if (target >= 0) CountRead(report, image, slots, section.address + field, static_cast<std::uint64_t>(target));
        }
    }
}

}  // namespace

ImportSlotReport CheckImportSlots(std::span<const std::uint8_t> bytes)
{
    const Image image(bytes);
    Slots slots;
    ImportSlotReport report;
    AddImportDirectory(image, slots, report.loadTimeDlls);
    AddDelayImportDirectory(image, slots);
    AddIatDirectory(image, slots);

    report.machine = image.Machine();
    report.slots = slots.size();
    if (image.PointerSize() == 4) {
        FindReadsI386(image, slots, report);
    } else {
        FindReadsX8664(image, slots, report);
    }
    return report;
}

bool IsSystemDllForLoadTime(std::string_view dll)
{
    static constexpr std::string_view system[] = {
        "advapi32", "clbcatq", "comdlg32", "gdi32", "imagehlp", "imm32", "kernel32", "msctf",
        "msvcrt", "normaliz", "nsi", "ole32", "oleaut32", "psapi", "rpcrt4", "sechost",
        "setupapi", "shell32", "shlwapi", "user32", "wldap32", "ws2_32", "comctl32"};
    std::string name;
    for (const char c : dll) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name.size() > 4 && name.ends_with(".dll")) name.resize(name.size() - 4);
    return std::find(std::begin(system), std::end(system), name) != std::end(system);
}

}  // namespace pe
