// 'DSEF': a call-library node's reference to its external function. The
// offset holds the node's name table (DynLibNameTable), whose first word
// locates its library record (DynLibRecord) in the same data: a patch writes
// the function's address and the addresses of the named callbacks there, an
// unpatch clears all but the library's path and handle. A function that was
// not found makes the VI bad.
#pragma once

#include <cstdint>

#include "linker/base/LinkObjTypes.h"
#include "linker/refs/DSRefReading.h"

inline constexpr uint32_t kLinkRefDSToExtFunc = FourCharCode("DSEF");

class DSToExtFuncLinkRef final : public DSKindLinkRef<kLinkRefDSToExtFunc, kLinkObjExtFunc> {
public:
    // An ExtFuncLinkSaveInfo of the saved code with the offsets, named by
    // the identity's linker name relative to the refer's path.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    bool DoesBadRefeeCauseBadRefer() const override { return true; }
    // Finds or makes the function's object and its library.
    MgErr LoadRefeeInternal(LoadState* ls) override;
    MgErr PatchOffset(LinkObj* refee, int32_t offset) override;
    MgErr UnPatchOffset(int32_t offset) override;

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
    static DSToExtFuncLinkRef* New(LinkIdentity const& id, DSLinkObj* refer, GenericList<int32_t> const& offsets);

private:
    using DSKindLinkRef::DSKindLinkRef;
    // The record's offset from the name table at offset; false (and the
    // report) when the table or the record does not fit.
    bool LocateRecord(int32_t offset, LinkObj const* refee, DynLibNameTable* table, int32_t* record) const;
};

// Completed with its refee loaded.
DataSpaceLinkRef* FindOrAddDSToExtFuncLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset);
