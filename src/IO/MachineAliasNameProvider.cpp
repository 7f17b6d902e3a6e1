/*
 * The provider holds no data of its own: each query runs a lambda on the default alias table, and
 * references to the provider are passed on as references to that table. Listing fills the caller's
 * array directly, whereas a lookup resolves one name to a string handle and hands it over as the
 * array's only element.
 */
#include "IO/MachineAliasNameProvider.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "project/aliases/DefaultMachineAliases.h"

namespace {

constexpr unsigned char kMachineAliasClass[] = "\x0C" "MachineAlias";

}  // namespace

MgErr MachineAliasNameProvider::GetIOControlNames(ZBAppReference_t, ConstPStr, LStrArrayHandle* names,
                                                  ZbVariantArrayHandle*, ZbVariant*, int32_t, void*) {
    MgErr const err = WithDefaultMachineAliases(nullptr, [&](MachineAliases& table) { return table.ListAliases(names); });
    return err ? MgErr{fnfErr} : MgErr{mgNoErr};
}

MgErr MachineAliasNameProvider::GetIOControlAttributes(ZBAppReference_t, ConstPStr, LStrHandle ioName,
                                                       LStrArrayHandle* attributes, ZbVariant*, void*) {
    LStrHandle address = nullptr;
    MgErr const err =
        WithDefaultMachineAliases(nullptr, [&](MachineAliases& table) { return table.Resolve(ioName, &address); });
    // A failed lookup may still have left a handle in address, so it is freed before the caller's
    // array is emptied.
    if (err) {
        if (address)
            DSDisposeHandle(reinterpret_cast<UHandle>(address));
        LStrArraySetSize(attributes, 0);
        return err;
    }
    // Once stored in element 0, address belongs to the caller's array; when the array cannot be
    // sized, the handle has no other owner and is freed here.
    MgErr const sized = LStrArraySetSize(attributes, 1);
    if (sized) {
        DSDisposeHandle(reinterpret_cast<UHandle>(address));
        return sized;
    }
    (**attributes)->elt[0] = address;
    return mgNoErr;
}

void MachineAliasNameProvider::AddRef() {
    AcquireDefaultMachineAliases(nullptr);
}

void MachineAliasNameProvider::ReleaseRef() {
    ReleaseDefaultMachineAliases();
}

// The 13 bytes compared are the length 12 and the letters, without the closing zero. Case counts,
// so "machinealias" does not match, and a null class answers false.
bool IsMachineAliasTagClass(ConstPStr tagClass) {
    // The length byte first, so that a shorter name is never read past its end.
    return tagClass && tagClass[0] == static_cast<unsigned char>(kMachineAliasClass[0]) &&
           std::memcmp(tagClass, kMachineAliasClass, sizeof kMachineAliasClass - 1) == 0;
}

MachineAliasNameProvider* GetMachineAliasNameProvider() {
    static MachineAliasNameProvider s_provider;
    return &s_provider;
}
