// Reads arbitrary bytes as a saved clone name map ('CLNM') from an
// exact-size copy. A map read without error is sorted, holds no clone and
// writes and reads back as itself; a new call site gets a number no entry
// holds.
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
    OwnedMap map;
    if (Read(copy.get(), size, &map) != mgNoErr)
        return 0;
    CheckRead(*map);
    WriteAndReadBack(*map);
    NewCallSite(std::move(map));
    return 0;
}
