// The base of the references of a data-space link object: each patches its
// refee into the referring data space at a list of byte offsets. The refer's
// current data space (DSLinkObj::GetDataSpace) is the one patched; PatchCore
// and the multi-publish operations switch it to each parallel data space in
// turn and set it back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "linker/linkobj/LinkRef.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/HookCensus.h"
#include "manager/text/GenericList.h"

class DataSpace;
class DSLinkObj;
class OffsetLinkSaveInfo;

inline constexpr uint32_t kLinkRefDataSpace = FourCharCode("DSLR");

// Widths of what the references write: one pointer-sized word, the name
// table of a call-library node and its library record.
inline constexpr int32_t kDSWordSize = static_cast<int32_t>(sizeof(void*));
inline constexpr int32_t kDSNameTableSize = static_cast<int32_t>(sizeof(DynLibNameTable));
inline constexpr int32_t kDSDynLibRecordSize = static_cast<int32_t>(sizeof(DynLibRecord));

// The saved code of a kind (the older code files carry for it); installed
// by the registration of the reference kinds. Without it the kind's own.
extern HookSlot<uint32_t (*)(uint32_t code)> gDataSpaceRefSavedCode;

class DataSpaceLinkRef : public LinkRef {
public:
    // 'DSLR' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    LinkObj* GetRefer() const override { return Refer(); }
    // An offset record of the saved code with the identity's name segments,
    // no path and the offsets; *err 2 and null without memory.
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    bool DoesBadRefeeCauseBadRefer() const override { return false; }
    // The base's bookkeeping, then every offset of the main data space and of
    // each parallel one in list order; unpatching (null) goes the other way.
    // The result is that of the last offset; when it is not 0 the graph
    // goes back to the previous refee.
    MgErr PatchCore(LinkObj* refee) override;
    MgErr RefeeChanged() override { return mgNoErr; }
    // Takes the duplicate's offsets over, then removes it.
    MgErr MergeRef(LinkRef* duplicate) override;

    // Patches every offset of the referring data space again; 0 without a
    // refee, else the last result.
    virtual MgErr RepatchOffsets();
    virtual GenericList<int32_t> const* GetOffsets() const { return &m_offsets; }
    virtual MgErr PatchOffset(LinkObj* refee, int32_t offset) = 0;
    virtual MgErr UnPatchOffset(int32_t offset) = 0;
    // Unpatches and drops the offset; 1 when the list is left empty and the
    // reference removed itself (do not touch it then), else 0.
    virtual int32_t RemoveRef(int32_t offset);
    // Appends a new offset (a duplicate is reported and kept once) and
    // patches it when a refee is known; the index of the one already there,
    // or -1.
    virtual int32_t InsertOffset(int32_t offset);

    DSLinkObj* ReferDS() const;
    // The refer's current data space.
    DataSpace* ReferringDataSpace() const;

protected:
    // Copies the offsets; nothing is patched.
    DataSpaceLinkRef(LinkIdentity const& refee, DSLinkObj* refer, GenericList<int32_t> const& offsets);

    // The older code files carry for the kind (the kind's own without one).
    uint32_t SavedCode() const;
    // The saved code, the identity's name segments and the offsets into the
    // new record; *err 2 and null when it is null.
    LinkRefSaveInfo* FillSaveInfo(MgErr* err, OffsetLinkSaveInfo* info) const;
    // The referring data space has patching turned off: nothing is written
    // or reported.
    bool PatchingDisabled() const;
    // An item of size bytes fits at the offset, past the header.
    bool Usable(int32_t offset, int32_t size) const;
    // "patching 'DSDS' at bad offset(...)" at level 3; what is the verb.
    void ReportBadOffset(char const* what, int32_t offset, LinkObj const* refee) const;
    // Bytes of the referring data space, copied (the caller checked the
    // range).
    void ReadBytes(int32_t offset, void* out, size_t size) const;
    void WriteBytes(int32_t offset, void const* in, size_t size) const;
    template <class T>
    T Read(int32_t offset) const {
        T value{};
        ReadBytes(offset, &value, sizeof value);
        return value;
    }
    template <class T>
    void Write(int32_t offset, T const& value) const {
        WriteBytes(offset, &value, sizeof value);
    }

private:
    GenericList<int32_t> m_offsets;
};

// A data-space reference that keeps its refee: stored only when the patch
// answered 0.
class DataSpaceRefeeLinkRef : public DataSpaceLinkRef {
public:
    LinkObj* GetRefee() const override { return m_refee; }
    MgErr PatchCore(LinkObj* refee) override;

protected:
    using DataSpaceLinkRef::DataSpaceLinkRef;
    void SetRefee(LinkObj* refee) { m_refee = refee; }

private:
    LinkObj* m_refee = nullptr;
};
