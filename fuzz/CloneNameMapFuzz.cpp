// Reads arbitrary bytes as a saved clone name map ('CLNM') from an
// exact-size copy. A map read without error is sorted, holds no clone and
// writes and reads back as itself; a new call site gets a number no entry
// holds, and a call site asked for again (or one the map read holds) keeps
// its number. The bytes are also read as the resource of a VI's file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "data/flatten/ZBDataReader.h"
#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/CloneNameMapFlatten.h"
#include "linker/vilife/CloneNames.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ZBResFile.h"
#include "vi/VirtualInstrument.h"

namespace {

ZBContext* const kContext = reinterpret_cast<ZBContext*>(0x1000);

struct MapDeleter {
    void operator()(CloneNameMap* map) const {
        DisposeCloneMapEntries(map, nullptr);
        delete map;
    }
};
using OwnedMap = std::unique_ptr<CloneNameMap, MapDeleter>;

LinkIdentity const& Source() {
    static unsigned char const kName[] = "\x04" "r.vi";
    static LinkIdentity const s_source(kName, kContext, nullptr, LinkIdentity::kArchiveUnknown);
    return s_source;
}

MgErr Read(uint8_t const* data, size_t size, OwnedMap* out) {
    MemInputBuf input(data, uint32_t(size));
    ZBDataReader reader(&input, kCloneNameMapVersion, kContext, 0, kBigEndianizer);
    CloneNameMap* map = nullptr;
    MgErr const err = UnflattenCloneNameMap(&map, &reader, Source());
    Check(input.GetBytesRead() <= size);
    Check(!err || !map);
    out->reset(map);
    return err;
}

void CheckRead(CloneNameMap const& map) {
    for (int32_t i = 0; i < map.Size(); ++i) {
        VINameMap const& e = *map.At(i);
        Check(e.patched == 0 && e.cachedClone == nullptr);
        Check(e.callerIdentity.IsEmpty() || e.callerIdentity.GetContext() == kContext);
        if (i > 0)
            Check(VINMCallerVIAndNodeCompare(*map.At(i - 1), e, true) <= 0);
    }
}

void WriteAndReadBack(CloneNameMap const& map) {
    HandleOutputBuf out(0);
    BinDataWriter writer(&out, kBigEndianizer);
    Check(FlattenCloneNameMap(map, &writer) == mgNoErr);
    DSHandle const h = out.GetHandle(false);
    Check(h != nullptr);
    std::vector<uint8_t> const bytes(*h, *h + DSGetHandleSize(h));
    OwnedMap again;
    Check(Read(bytes.data(), bytes.size(), &again) == mgNoErr);
    Check(again->Size() == map.Size());
    for (int32_t i = 0; i < map.Size(); ++i)
        Check(VINMCallerVIAndNodeCompare(*again->At(i), *map.At(i), true) == 0);
}

// A call site of its own gets a number that no entry holds.
void NewCallSite(OwnedMap map) {
    std::unique_ptr<VirtualInstrument> vi(NewVIOfType(VirtualInstrument::kStandardVI, Source()));
    Check(vi != nullptr);
    vi->SetCloneNameMap(map.release());
    static unsigned char const kCaller[] = "\x0B" "fuzz caller";
    LinkIdentity const caller(kCaller, kContext, nullptr, LinkIdentity::kArchiveUnknown);
    LinkIdentity id;
    int32_t n = 0;
    Check(NewCloneName(vi.get(), &id, &n, caller, -7, 1, 1) == mgNoErr);
    Check(n >= 1);
    CloneNameMap const& held = *vi->GetCloneNameMap();
    int32_t holders = 0;
    for (int32_t i = 0; i < held.Size(); ++i)
        holders += held.At(i)->cNum == n;
    Check(holders == 1);
    // Asked for again, the call site keeps its number (unmarked: the warning of a site marked twice
    // names the context, which the target's stands in for).
    int32_t again = 0;
    Check(NewCloneName(vi.get(), &id, &again, caller, -7, 1, 0) == mgNoErr && again == n);
    // A call site without its node is still numbered.
    Check(NewCloneName(vi.get(), &id, &again, caller, -7, 0, 0) == mgNoErr && again >= 1);
    // A call site the map holds is found, not numbered again.
    VINameMap const e = *held.At(0);
    int32_t const size = held.Size();
    Check(NewCloneName(vi.get(), &id, &again, e.callerIdentity, e.callerCNum, e.objId, 0) == mgNoErr);
    Check(held.Size() == size);
    // A clone that goes takes its entry out of the map.
    CloneNameMap* const sites = vi->GetCloneNameMap();
    VirtualInstrument* const parked = vi.get();
    sites->At(0)->cachedClone = parked;
    DisposeCloneMapEntries(sites, parked);
    Check(sites->Size() == size - 1);
    for (int32_t i = 0; i < sites->Size(); ++i)
        Check(sites->At(i)->cachedClone == nullptr);
    // An entry inserted in order keeps the map sorted.
    Check(sites->InsertSorted(CloneNameMap::Entry(new VINameMap(CallSiteKey(caller, 3, 9, 1)))) == mgNoErr);
    for (int32_t i = 1; i < sites->Size(); ++i)
        Check(VINMCallerVIAndNodeCompare(*sites->At(i - 1), *sites->At(i), true) <= 0);
    DisposeAllCloneMapEntries(vi.get());
}

// The bytes as the map resource of a VI's file: a VI keeps only a map that read.
void ReadFromFile(uint8_t const* data, size_t size) {
    ResFile* file = nullptr;
    Check(ResFileFactory::RNewMemFile(&file, FourCharCode("ZBCR"), FourCharCode("ZBTF")) == mgNoErr);
    std::unique_ptr<ResFile> const owned(file);
    Check(file->RAddPtr(data, static_cast<int32_t>(size), kCloneNameMapTag, 0, nullptr) == mgNoErr);
    RFReader reader(file);
    std::unique_ptr<VirtualInstrument> vi(NewVIOfType(VirtualInstrument::kStandardVI, Source()));
    Check(vi != nullptr);
    MgErr const err = ReadCloneNameMap(vi.get(), 0, &reader);
    Check(!err || vi->GetCloneNameMap() == nullptr);
    // No resource of the number: the VI's map stays.
    CloneNameMap const* const kept = vi->GetCloneNameMap();
    Check(ReadCloneNameMap(vi.get(), 1, &reader) == mgNoErr && vi->GetCloneNameMap() == kept);
    Check(ReadCloneNameMap(nullptr, 0, &reader) == mgArgErr);
    // Missing arguments are refused, and nothing is there to go.
    LinkIdentity id;
    int32_t n = 0;
    Check(NewCloneName(nullptr, &id, &n, Source(), 0, 1, 0) == mgArgErr);
    MemInputBuf input(data, uint32_t(size));
    ZBDataReader bytes(&input, kCloneNameMapVersion, kContext, 0, kBigEndianizer);
    Check(UnflattenCloneNameMap(nullptr, &bytes, Source()) == mgArgErr);
    DisposeCloneMapEntries(nullptr, nullptr);
    DeleteCloneMapEntry(nullptr);
    DisposeAllCloneMapEntries(vi.get());
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size > (1u << 20))
        return 0;
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), data, size);
    ReadFromFile(copy.get(), size);
    OwnedMap map;
    if (Read(copy.get(), size, &map) != mgNoErr)
        return 0;
    CheckRead(*map);
    WriteAndReadBack(*map);
    NewCallSite(std::move(map));
    return 0;
}
