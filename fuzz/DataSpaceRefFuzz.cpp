// Reads arbitrary bytes as the saved record of a data-space reference (after
// its code) of the kind and at the version the first two bytes pick, with
// the kind's own reader, for a VI's data-space object whose data space is
// real. Whatever offsets the record names, the words written lie inside the
// block (the sanitizers watch), and every reference made goes again. The
// records follow one another while they read; the VI the seeds name is there,
// with a data space, so that their references resolve.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "DataSpaceRefKinds.h"
#include "FuzzSupport.h"
#include "data/flatten/ZBDataReader.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/LinkerInit.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/CodeLibraries.h"
#include "manager/memory/InputBuf.h"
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
    VirtualInstrument* holder = nullptr;
    return VIWithDataSpace(reinterpret_cast<unsigned char const*>("\x09" "holder.vi"), HolderMap(), &holder);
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
    while (refs.Size() > 0)
        refs[0]->RemoveNoRecurse();
    DataSpace* const ds = s_refer->GetDataSpace();
    std::memset(ds->Data() + kDataSpaceHeaderSize, 0, size_t(ds->Size() - kDataSpaceHeaderSize));
    VirtualInstrument* const vi = ds->VI();
    vi->SetVIFlags(0);
    return 0;
}
