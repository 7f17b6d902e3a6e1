/*
 * Fills call records in a data space with the address of an external library function and its
 * callbacks. Each offset names a table, and the table gives the offset of the record, so
 * LocateRecord checks and follows both steps for PatchOffset and UnPatchOffset. LoadRefeeInternal
 * finds the function object and passes it to Patch; if no address is known, the record stays as it
 * is and the referring VI may be marked instead.
 */
#include "linker/refs/DSToExtFuncLinkRef.h"

#include <cstring>
#include <new>

#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "exec/extfunc/ExtFuncDynLib.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/CodeLibraries.h"
#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "manager/app/ExternalCode.h"
#include "manager/text/StringLStr.h"
#include "vi/VirtualInstrument.h"

namespace {

// The address of the callback named by the handle in the library; 0 for
// no name, no library or no such symbol.
void* CallbackAddress(void* nameHandle, uintptr_t library) {
    auto* const name = static_cast<LStr**>(nameHandle);
    // The length is tested before the name is dereferenced below.
    int32_t const length = LHStrLen(name);
    if (length == 0 || library == 0)
        return nullptr;
    char text[256];
    // A longer name is cut to fit the buffer with its terminator: for a length of 300, 255 bytes
    // are copied and the zero goes to text[255].
    size_t const n = length > 255 ? 255 : static_cast<size_t>(length);
    std::memcpy(text, LStrBuf(*name), n);
    text[n] = '\0';
    auto const module = reinterpret_cast<MODULE_ID>(library);
    void* entry = nullptr;
    return FindExternalSymbol(text, &module, &entry) == mgNoErr ? entry : nullptr;
}

bool IgnoresUnresolvedLibraries(VirtualInstrument* vi) {
    ZBContext* const context = vi ? vi->GetContext() : nullptr;
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    // Without a VI, context or target the answer is false, so the unresolved library counts
    // against the VI.
    return target && target->IgnoreUnresolvedDLLRef(context);
}

MgErr PrepareIdentity(LinkRefSaveInfo const& record, LinkIdentity* id, LinkObj*) {
    unsigned char linkerName[256] = {};
    // The identity is replaced only after both the name lookup and the insertion succeed; an error
    // leaves *id as it was.
    if (MgErr const err = static_cast<ExtFuncLinkSaveInfo const&>(record).GetLinkerName(linkerName))
        return err;
    CPStrList name;
    if (MgErr const err = name.Insert(linkerName, -1))
        return err;
    *id = LinkIdentity(*id, name);
    return mgNoErr;
}

constexpr DSRefReadRules kRules{
    kLinkRefDSToExtFunc,
    ExtFuncLinkSaveInfo::Read,
    true,
    false,
    PrepareIdentity,
    [](LinkIdentity const& id, DSLinkObj* refer, LinkRefSaveInfo const& record) {
        return static_cast<DataSpaceLinkRef*>(
            DSToExtFuncLinkRef::New(id, refer, static_cast<ExtFuncLinkSaveInfo const&>(record).m_offsets));
    },
    nullptr,
    [](DataSpaceLinkRef* ref, bool, MgErr completed) {
        MarkUnpatchedRefer(ref);
        return completed;
    }};

}  // namespace

DSToExtFuncLinkRef* DSToExtFuncLinkRef::New(LinkIdentity const& id, DSLinkObj* refer,
                                            GenericList<int32_t> const& offsets) {
    return new (std::nothrow) DSToExtFuncLinkRef(id, refer, offsets);
}

LinkRefSaveInfo* DSToExtFuncLinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    *err = mgNoErr;
    auto* const info = new (std::nothrow) ExtFuncLinkSaveInfo(GetType());
    if (!info) {
        *err = mFullErr;
        return nullptr;
    }
    info->m_typeCode = SavedCode();
    info->m_offsets = *GetOffsets();
    *err = info->SetIdentityFromLinkerName(Identity(), Refer() ? Refer()->Identity().GetPath() : nullptr);
    // The record is returned even if setting its identity failed, so the caller has to check *err
    // as well as the pointer.
    return info;
}

MgErr DSToExtFuncLinkRef::LoadRefeeInternal(LoadState* ls) {
    MgErr err = mgNoErr;
    LinkIdentity id(Identity());
    LinkObj* const function = LoadExtFuncLinkObj(&err, &id, ls);
    // As the load may take place with a refee already set, only a reference still without one is
    // patched here.
    if (err || !function || GetRefee())
        return err;
    return Patch(function);
}

// Gets from a site to its record. The table must fit before it is read, and the record offset
// found in it is checked in turn, since it is only data. An offset above INT32_MAX becomes -1
// instead of being narrowed: 0x100000010 in a 64-bit word would otherwise turn into 16 and could
// pass as a real place. The outputs may be used only when the result is true.
bool DSToExtFuncLinkRef::LocateRecord(int32_t offset, LinkObj const* refee, DynLibNameTable* table,
                                      int32_t* record) const {
    if (!Usable(offset, kDSNameTableSize)) {
        ReportBadOffset("patching ", offset, refee);
        return false;
    }
    *table = Read<DynLibNameTable>(offset);
    *record = table->recordOffset > uintptr_t{INT32_MAX} ? -1 : static_cast<int32_t>(table->recordOffset);
    if (Usable(*record, kDSDynLibRecordSize))
        return true;
    ReportBadOffset("patching2 ", *record, refee);
    return false;
}

MgErr DSToExtFuncLinkRef::PatchOffset(LinkObj* refee, int32_t offset) {
    // The refee is stored before any check, so it is set even where no record gets written.
    SetRefee(refee);
    if (PatchingDisabled())
        return mgNoErr;
    auto const* const function = dynamic_cast<ExtFuncLinkObj const*>(refee);
    if (!Usable(offset, kDSNameTableSize)) {
        ReportBadOffset("patching ", offset, refee);
        return mgNoErr;
    }
    // Without an address the record is not touched. The VI is marked unless its target ignores
    // unresolved libraries or it is already broken, and the result is still 0.
    if (!function || function->GetFuncAddr() == 0) {
        VirtualInstrument* const vi = ReferringVI(this);
        if (vi && !IgnoresUnresolvedLibraries(vi) && !vi->IsBroken(0))
            MarkVIScopeChanged(vi);
        return mgNoErr;
    }
    DynLibNameTable table{};
    int32_t at = 0;
    if (!LocateRecord(offset, refee, &table, &at))
        return mgNoErr;
    // The record is changed in a local copy and written back whole, so fields not assigned here
    // keep their values.
    DynLibRecord record = Read<DynLibRecord>(at);
    // A library bound at run time is given back before its words are cleared.
    ReleaseBoundLibrary(&record);
    record.function = reinterpret_cast<void*>(function->GetFuncAddr());
    record.saveFlag = nullptr;
    record.instanceData = 0;
    record.path = nullptr;
    record.library = nullptr;
    // Callback k takes its name from entry k + 1: callback[0] uses name[1] and callback[2] uses
    // name[3]. A name that is empty or not found gives a null callback.
    for (int k = 0; k < 3; ++k)
        record.callback[k] = CallbackAddress(table.name[k + 1], function->GetLibHandle());
    Write(at, record);
    return mgNoErr;
}

MgErr DSToExtFuncLinkRef::UnPatchOffset(int32_t offset) {
    if (PatchingDisabled())
        return mgNoErr;
    DynLibNameTable table{};
    int32_t at = 0;
    if (!LocateRecord(offset, GetRefee(), &table, &at))
        return mgNoErr;
    // The function, the callbacks, saveFlag and instanceData are cleared. Unlike in PatchOffset,
    // path and library stay in the record, where the next patch hands them to ReleaseBoundLibrary.
    DynLibRecord record = Read<DynLibRecord>(at);
    record.function = nullptr;
    for (void*& callback : record.callback)
        callback = nullptr;
    record.saveFlag = nullptr;
    record.instanceData = 0;
    Write(at, record);
    return mgNoErr;
}

MgErr DSToExtFuncLinkRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    return UnFlattenDataSpaceRef(kRules, reader, refer, ls);
}

DataSpaceLinkRef* FindOrAddDSToExtFuncLinkRef(MgErr* err, LinkIdentity const& refee, LinkObj* refer, int32_t offset) {
    return FindOrAddDataSpaceRef(err, kLinkRefDSToExtFunc, refee, refer, offset, 1,
                                 [](LinkIdentity const& id, DSLinkObj* dsRefer, GenericList<int32_t> const& offsets) {
                                     // New gives null when memory runs out, and the lambda passes
                                     // that null on as its result.
                                     return static_cast<DataSpaceLinkRef*>(
                                         DSToExtFuncLinkRef::New(id, dsRefer, offsets));
                                 });
}
