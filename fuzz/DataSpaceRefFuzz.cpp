// Reads arbitrary bytes as the saved record of a data-space reference (after
// its code) of the kind and at the version the first two bytes pick, with
// the kind's own reader, for a VI's data-space object whose data space is
// real. Whatever offsets the record names, the words written lie inside the
// block (the sanitizers watch), and every reference made goes again. The
// records follow one another while they read; the VI the seeds name is there,
// with a data space, and so are a function of its name's library and a code
// resource of its name, so that their references resolve (the function's
// node names its record in the refer's data area). Every reference made
// is then saved and its record read back (which finds it again and adds no
// other), found again by its kind's find-or-add at its first offset and at a
// new one, unpatched and patched again, and taken apart an offset at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "DataSpaceRefKinds.h"
#include "FuzzSupport.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/extfunc/ExtFuncLinkerName.h"
#include "linker/LinkerInit.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/CodeLibraries.h"
#include "linker/savable/CINLinkObj.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/container/TDBlockHandles.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr int32_t kMostRecords = 16;

TDR SizedBlock(uint32_t size) {
    TDWBlock block;
    block.SetSize(size);
    return TDR(block);
}

// A VI of the name with a data space of the given map, and its data-space link object.
DSLinkObj* VIWithDataSpace(unsigned char const* name, DSTM* map, VirtualInstrument** made) {
    LinkIdentity const id(name, nullptr, nullptr, LinkIdentity::kArchiveUnknown);
    VirtualInstrument* const vi = NewVIOfType(VirtualInstrument::kStandardVI, id);
    if (!vi)
        return nullptr;
    vi->SetDSTM(map);
    MgErr err = mgNoErr;
    DataSpace* const ds = DataSpace::CreateDefault(&err, vi, 16, 0, nullptr);
    if (!ds)
        return nullptr;
    vi->SetDataBlock(ds);
    *made = vi;
    return NewDSLinkObj(&err, ds, vi->Identity());
}

DSTM* HolderMap() {
    auto* const map = new DSTM;
    map->AppendEntry(DSTMEntry(SizedBlock(static_cast<uint32_t>(kDataSpaceHeaderSize)), 0));
    map->AppendEntry(DSTMEntry(SizedBlock(kDataSpaceRefDataBytes), 0));
    return map;
}

// Where the function node's record lies in the refer's data area.
constexpr int32_t kFunctionRecordOffset = kDataSpaceHeaderSize + 256;

void FunctionEntry() {}

// The refer's data area zero, with the function node's name table at its
// first word.
void ResetData(DataSpace* ds) {
    std::memset(ds->Data() + kDataSpaceHeaderSize, 0, size_t(ds->Size() - kDataSpaceHeaderSize));
    DynLibNameTable table{};
    table.recordOffset = uintptr_t(kFunctionRecordOffset);
    std::memcpy(ds->Data() + kDataSpaceHeaderSize, &table, sizeof table);
}

// The function "fn" of the library the seeds name, and a code resource of
// that name whose code has a first word.
bool MakeRefees(unsigned char const* name) {
    unsigned char linkerName[256];
    if (MakeExtFuncLinkerName(linkerName, name, reinterpret_cast<unsigned char const*>("\x02" "fn"), false, 0) !=
        mgNoErr)
        return false;
    CPStrList function;
    if (function.Insert(linkerName, -1) != mgNoErr)
        return false;
    auto* const ext = new ExtFuncLinkObj(LinkIdentity(function, nullptr, nullptr, LinkIdentity::kArchiveUnknown),
                                         reinterpret_cast<uintptr_t>(&FunctionEntry));
    UHandle const code = DSNewHandle(sizeof(uint32_t));
    if (!code)
        return false;
    uint32_t const word = 1;
    std::memcpy(*code, &word, sizeof word);
    auto* const cin = new CINLinkObj(LinkIdentity(name, nullptr, nullptr, LinkIdentity::kArchiveUnknown), code);
    return LinkObj::CompleteCreation(ext, nullptr) == mgNoErr && LinkObj::CompleteCreation(cin, nullptr) == mgNoErr;
}

DSLinkObj* Start() {
    if (StartTypeDescTarget() != 0)
        return nullptr;
    EnsureUserInterfaceThread();
    if (InitLinker() != mgNoErr)
        return nullptr;
    // No library is loaded for a record: the function's reference stays
    // unresolved.
    gExtLibHooks.newExtLibLinkObj.store(nullptr);
    InstallVIExecServices();
    // The VI the seeds' records name, so that their references resolve and patch the words.
    VirtualInstrument* callee = nullptr;
    MgErr err = mgNoErr;
    if (!VIWithDataSpace(reinterpret_cast<unsigned char const*>("\x06" "Sub.vi"), HolderMap(), &callee) ||
        !NewVILinkObj(&err, nullptr, callee, kVIFileKind, callee->Identity()))
        return nullptr;
    if (!MakeRefees(callee->Identity().GetSimpleName()))
        return nullptr;
    VirtualInstrument* holder = nullptr;
    DSLinkObj* const refer =
        VIWithDataSpace(reinterpret_cast<unsigned char const*>("\x09" "holder.vi"), HolderMap(), &holder);
    if (refer)
        ResetData(refer->GetDataSpace());
    return refer;
}

// The reference's record as it saves it, read back at the version.
void SaveAndReadBack(DataSpaceRefKind const& kind, uint32_t version, DSLinkObj* refer, LinkRef* ref) {
    MgErr err = mgNoErr;
    std::unique_ptr<LinkRefSaveInfo> const record(ref->CreateSaveInfo(&err, 0));
    if (err || !record)
        return;
    // A function reference is found again by its linker name, which cannot
    // name an empty function; the round trip is asked of the others.
    if (auto const* const function = dynamic_cast<ExtFuncLinkSaveInfo const*>(record.get()))
        if (function->m_funcName[0] == 0)
            return;
    // The older records join a name's segments with ':', which cannot end
    // on an empty one: such a name reads back without it. The round trip is
    // asked of the others.
    if (unsigned char const* const last = ref->Identity().GetSimpleName(); last && last[0] == 0)
        return;
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (record->Flatten(&writer) != mgNoErr)
        return;
    DSHandle const bytes = out.GetHandle(false);
    uint32_t const size = bytes ? uint32_t(DSGetHandleSize(bytes)) : 0;
    if (size < 4)
        return;
    // The code first, which the kind's reader does not read.
    int32_t const before = refer->GetRefs().Size();
    MemInputBuf input(*bytes + 4, size - 4);
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    Check(kind.unflatten(&reader, refer, nullptr) == mgNoErr);
    Check(refer->GetRefs().Size() == before);
}

// The find-or-add, repatching and unpatching and the removal of offsets of
// a reference the reader made.
void Rework(DataSpaceRefKind const& kind, DSLinkObj* refer, DataSpaceLinkRef* ref) {
    GenericList<int32_t> const& offsets = *ref->GetOffsets();
    MgErr err = mgNoErr;
    if (offsets.Size() > 0)
        Check(kind.findOrAdd(&err, ref->Identity(), refer, offsets[0]) == ref);
    Check(kind.findOrAdd(&err, ref->Identity(), refer, kDataSpaceHeaderSize + 32) == ref);
    // One of a name that nothing has yet is a reference of its own.
    LinkIdentity const other(reinterpret_cast<unsigned char const*>("\x08" "Other.vi"), nullptr, nullptr,
                             LinkIdentity::kArchiveUnknown);
    DataSpaceLinkRef* const added = kind.findOrAdd(&err, other, refer, kDataSpaceHeaderSize + 64);
    Check(added != ref);
    ref->RepatchOffsets();
    LinkObj* const refee = ref->GetRefee();
    if (refee) {
        ref->Patch(nullptr);
        ref->Patch(refee);
    }
    while (offsets.Size() > 1)
        Check(ref->RemoveRef(offsets[offsets.Size() - 1]) == 0);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static DSLinkObj* const s_refer = Start();
    if (!s_refer || size < 2 || size > (1u << 20))
        return 0;
    DataSpaceRefKind const& kind = kDataSpaceRefKinds[data[0] % kDataSpaceRefKindCount];
    uint32_t const version = kDataSpaceRefVersions[data[1] % kDataSpaceRefVersionCount];
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[size - 2 ? size - 2 : 1]);
    if (size > 2)
        std::memcpy(copy.get(), data + 2, size - 2);
    MemInputBuf input(copy.get(), uint32_t(size - 2));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    // Records one after the other while they read, so that a record may name
    // a reference an earlier one made.
    MgErr err = mgNoErr;
    int32_t records = 0;
    do {
        err = kind.unflatten(&reader, s_refer, nullptr);
        ++records;
    } while (!err && input.GetBytesRead() < size - 2 && records < kMostRecords);
    Check(input.GetBytesRead() <= size - 2);
    // At most one reference of the kind a record, which reads back its offsets.
    LinkRefList const& refs = s_refer->GetRefs();
    Check(refs.Size() <= records);
    Check(err == mgNoErr || records > 1 || refs.Size() == 0 || refs[0]->GetRefee() == nullptr);
    std::vector<LinkRef*> const made(refs.begin(), refs.end());
    for (LinkRef* const ref : made) {
        SaveAndReadBack(kind, version, s_refer, ref);
        if (ref->InheritsFrom(kLinkRefDataSpace))
            Rework(kind, s_refer, static_cast<DataSpaceLinkRef*>(ref));
    }
    while (refs.Size() > 0)
        refs[0]->RemoveNoRecurse();
    DataSpace* const ds = s_refer->GetDataSpace();
    ResetData(ds);
    VirtualInstrument* const vi = ds->VI();
    vi->SetVIFlags(0);
    return 0;
}
