// The provider of "MachineAlias": the names of the default alias table and,
// as the one attribute of a name, the address it stands for. A reference
// taken with AddRef keeps the table; the last ReleaseRef lets it go.
#pragma once

#include "IO/NameProvider.h"

class MachineAliasNameProvider final : public NameProvider {
public:
    // 7 when the aliases cannot be listed.
    MgErr GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle* names,
                            ZbVariantArrayHandle* attributes, ZbVariant* filter, int32_t flags,
                            void* context) override;
    // One attribute, the address; 1 and none for a name that is no alias.
    MgErr GetIOControlAttributes(ZBAppReference_t app, ConstPStr tagClass, LStrHandle ioName,
                                 LStrArrayHandle* attributes, ZbVariant* filter, void* context) override;
    void AddRef() override;
    void ReleaseRef() override;
};

// "MachineAlias", exactly.
bool IsMachineAliasTagClass(ConstPStr tagClass);
MachineAliasNameProvider* GetMachineAliasNameProvider();
