#include "tests/win32/import_hooks.h"

#include <cstring>

namespace testing {

namespace {

// One table of names and the matching table of slots, as both the load-time
// and the delay-load imports lay them out.
template <typename Visit>
void VisitThunks(BYTE* base, const IMAGE_THUNK_DATA* names, IMAGE_THUNK_DATA* slots, Visit&& visit)
{
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
            continue;
        }
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        visit(reinterpret_cast<const char*>(byName->Name), reinterpret_cast<void**>(&slots->u1.Function));
    }
}

template <typename Visit>
void VisitImportSlots(Visit&& visit)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress != 0) {
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             d->Name != 0; ++d) {
            const DWORD names = d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk;
            VisitThunks(base, reinterpret_cast<const IMAGE_THUNK_DATA*>(base + names),
                        reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk), visit);
        }
    }
    const IMAGE_DATA_DIRECTORY& delayed = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
    if (delayed.VirtualAddress != 0) {
        for (auto* d = reinterpret_cast<const IMAGE_DELAYLOAD_DESCRIPTOR*>(base + delayed.VirtualAddress);
             d->DllNameRVA != 0; ++d) {
            // Old-style descriptors hold addresses instead of offsets.
            const auto at = [&](DWORD value) {
                return d->Attributes.RvaBased ? base + value : reinterpret_cast<BYTE*>(static_cast<ULONG_PTR>(value));
            };
            VisitThunks(base, reinterpret_cast<const IMAGE_THUNK_DATA*>(at(d->ImportNameTableRVA)),
                        reinterpret_cast<IMAGE_THUNK_DATA*>(at(d->ImportAddressTableRVA)), visit);
        }
    }
}

void Store(void** slot, void* value)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

}  // namespace

ImportHook::ImportHook(const char* function, void* replacement)
{
    VisitImportSlots([&](const char* name, void** slot) {
        if (std::strcmp(name, function) == 0) {
            replaced_.emplace_back(slot, *slot);
            Store(slot, replacement);
        }
    });
}

ImportHook::~ImportHook()
{
    for (const auto& [slot, original] : replaced_) {
        Store(slot, original);
    }
}

}  // namespace testing
