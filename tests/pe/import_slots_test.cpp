#include "tests/pe/import_slots.h"

#include <doctest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/pe/pe_builder.h"

using namespace pe::fixture;

TEST_CASE("the import slot check reports code that reads a slot that is 0 in the file, and nothing else")
{
    struct Case {
        Arch arch;
        std::vector<Reference> references;
        std::size_t reads;
        std::vector<SlotId> zero;  // the slots it must report, in code order
        const char* zeroName;      // the name reported for the first of them
    };
    const Case cases[] = {
        {Arch::I386, {{Form::Call, SlotId::Alpha}}, 1, {}, ""},
        {Arch::I386, {{Form::Call, SlotId::Gamma}, {Form::Jump, SlotId::Alpha}}, 2, {}, ""},
        {Arch::I386, {{Form::Call, SlotId::Delta}}, 1, {SlotId::Delta}, "Delta"},
        {Arch::I386, {{Form::Call, SlotId::Alpha}, {Form::Move, SlotId::Delta}}, 2, {SlotId::Delta}, "Delta"},
        {Arch::I386, {{Form::Jump, SlotId::Terminator}}, 1, {SlotId::Terminator}, ""},
        {Arch::I386, {{Form::Call, SlotId::Epsilon}}, 1, {SlotId::Epsilon}, "Epsilon"},
        {Arch::I386, {{Form::Call, SlotId::Delta, true}, {Form::Call, SlotId::Alpha}}, 1, {}, ""},
        {Arch::X8664, {{Form::Call, SlotId::Alpha}, {Form::Jump, SlotId::Gamma}}, 2, {}, ""},
        {Arch::X8664, {{Form::MoveR9, SlotId::Gamma}}, 1, {}, ""},
        {Arch::X8664, {{Form::Call, SlotId::Delta}}, 1, {SlotId::Delta}, "Delta"},
        {Arch::X8664, {{Form::Jump, SlotId::Alpha}, {Form::Move, SlotId::Delta}}, 2, {SlotId::Delta}, "Delta"},
        {Arch::X8664, {{Form::Call, SlotId::Epsilon}}, 1, {SlotId::Epsilon}, "Epsilon"},
        {Arch::X8664, {{Form::Call, SlotId::Delta, true}}, 0, {}, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(ArchName(c.arch));
        CAPTURE(c.references.size());
        CAPTURE(static_cast<int>(c.references[0].slot));
        Builder builder(c.arch);
        const std::vector<std::uint8_t> image = builder.Build(c.references);
        const pe::ImportSlotReport report = pe::CheckImportSlots(image);
        CHECK(report.machine == ArchName(c.arch));
        CHECK(report.slots == 5);
        CHECK(report.reads == c.reads);
        REQUIRE(report.zeroReads.size() == c.zero.size());
        for (std::size_t i = 0; i < c.zero.size(); ++i) {
            CHECK(report.zeroReads[i].slot == builder.ImageBase() + builder.SlotRva(c.zero[i]));
        }
        if (!c.zero.empty()) {
            CHECK(report.zeroReads[0].name == c.zeroName);
        }
    }
}

TEST_CASE("the import slot check names where the code reads the zero slot")
{
    for (Arch arch : {Arch::I386, Arch::X8664}) {
        CAPTURE(ArchName(arch));
        Builder builder(arch);
        // The second reference starts 8 or 9 bytes in; its address field follows the opcode.
        const auto image = builder.Build({{Form::Call, SlotId::Alpha}, {Form::Call, SlotId::Delta}});
        const pe::ImportSlotReport report = pe::CheckImportSlots(image);
        REQUIRE(report.zeroReads.size() == 1);
        CHECK(report.zeroReads[0].code == builder.ImageBase() + TextRva + 8 + 2);
    }
}

TEST_CASE("the import slot check refuses what it cannot read")
{
    Builder i386(Arch::I386);
    const std::vector<std::uint8_t> good = i386.Build({{Form::Call, SlotId::Alpha}});
    REQUIRE_NOTHROW(pe::CheckImportSlots(good));

    std::vector<std::uint8_t> notMz = good;
    notMz[0] = 'Z';
    std::vector<std::uint8_t> arm = good;
    arm[0x84] = 0xC4;  // IMAGE_FILE_MACHINE_ARMNT
    arm[0x85] = 0x01;
    std::vector<std::uint8_t> pe32PlusOnI386 = good;
    pe32PlusOnI386[0x98 + 1] = 0x02;  // optional header magic 0x20B with an i386 machine
    const std::vector<std::uint8_t> cutInHeaders(good.begin(), good.begin() + 0x100);
    const std::vector<std::uint8_t> cutInSections(good.begin(), good.begin() + IdataRaw + 0x10);
    Builder noRelocations(Arch::I386);
    const std::vector<std::uint8_t> withoutRelocations = noRelocations.Build({{Form::Call, SlotId::Alpha}}, false);

    const std::vector<std::uint8_t>* bad[] = {&notMz, &arm, &pe32PlusOnI386, &cutInHeaders, &cutInSections,
                                              &withoutRelocations};
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        CAPTURE(i);
        CHECK_THROWS_AS(pe::CheckImportSlots(*bad[i]), pe::BadImage);
    }
}

TEST_CASE("the DLLs imported at load time, and which of them may be")
{
    for (Arch arch : {Arch::I386, Arch::X8664}) {
        CAPTURE(ArchName(arch));
        Builder builder(arch, "UxTheme.dll");
        const pe::ImportSlotReport report = pe::CheckImportSlots(builder.Build({{Form::Call, SlotId::Alpha}}));
        // The delay-import directory names the same DLL: it is not loaded at the start.
        CHECK(report.loadTimeDlls == std::vector<std::string>{"UxTheme.dll"});
    }

    struct Case {
        const char* dll;
        bool system;
    };
    const Case cases[] = {
        {"KERNEL32.dll", true}, {"user32", true},     {"COMCTL32.DLL", true},  {"msvcrt.dll", true},
        {"UxTheme.dll", false}, {"version.dll", false}, {"oleacc.dll", false},  {"xkernel32.dll", false},
        {"kernel32.dll.dll", false}, {"kernel32 ", false}, {".dll", false},    {"", false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.dll);
        CHECK(pe::IsSystemDllForLoadTime(c.dll) == c.system);
    }
}
