// Reads arbitrary bytes as the 'TM80' resource of a data-space map. The
// first byte picks the file version. A map read must keep its layout rules
// and must save and read back as the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"
#include "typedesc/core/dstm/DSTMSaved.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

// The first input byte modulo the table's length picks the version: with six entries, byte 7 gives
// index 1, 0x08206010. Reordering or resizing the table changes the version at which a saved input
// is read.
constexpr uint32_t kVersions[] = {kFlatTDCurrentVersion, 0x08206010, 0x08006015, 0x08006014, 0x08002129, 0x08002128};
constexpr int32_t kId = 1;

// Offsets never decrease and the data size follows the last entry.
void CheckLayout(DSTM const& map) {
    uint32_t const n = map.GetNumEntries();
    // Starting at 1 keeps i - 1 in range; maps of no or one entry have no pair to compare.
    for (uint32_t i = 1; i < n; ++i)
        Check(map.GetEntry(i).GetDataOffset() >= map.GetEntry(i - 1).GetDataOffset());
    if (n) {
        DSTMEntry const& last = map.GetEntry(n - 1);
        // A void last entry takes no bytes, so the data size then equals its offset.
        uint32_t const size = last.IsVoidData() ? 0 : static_cast<uint32_t>(last.GetTD().DataSizeCore(0));
        Check(map.GetDataSize() == last.GetDataOffset() + size);
        Check(map.GetEntry(0).GetTD().DataSizeCore(0) == kDataSpaceHeaderSize);
    } else {
        Check(map.GetDataSize() == 0);
    }
}

// False for a map with an entry that cannot be held to reading back equal; its layout is still
// checked.
bool Saveable(DSTM const& map) {
    for (uint32_t i = 0; i < map.GetNumEntries(); ++i) {
        TDR const& td = map.GetEntry(i).GetTD();
        // Measurement data rebuild their carried cluster from the flavor.
        if (td.IsEmpty() || td.ContainsMeasureData(0))
            return false;
    }
    return true;
}

void RoundTrip(DSTM const& map) {
    RsrcFile_t* file = nullptr;
    Check(RNewMemFile(&file, 0, 0) == mgNoErr);
    // A refused write is accepted, but once a write succeeds, the read back has to succeed too.
    if (map.WriteToResource(kId, file, kFlatTDCurrentVersion) == mgNoErr) {
        DSTM back;
        int32_t changed = 0;
        Check(back.ReadFromResource(kId, file, kFlatTDCurrentVersion, nullptr, &changed) == mgNoErr);
        // Written and read at the same current version, the map must not be reported as changed.
        Check(changed == 0);
        Check(back.GetNumEntries() == map.GetNumEntries() && back.GetFlags() == map.GetFlags());
        for (uint32_t i = 0; i < map.GetNumEntries(); ++i) {
            DSTMEntry const& a = map.GetEntry(i);
            DSTMEntry const& b = back.GetEntry(i);
            Check(a.GetTD() == b.GetTD() && a.GetFlags() == b.GetFlags() && a.GetDataOffset() == b.GetDataOffset());
        }
    }
    RCloseFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartTypeDescTarget() != 0 || InitResourceManager() != mgNoErr ? 1 : 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    // One byte is needed for the version; the rest, possibly none, becomes the resource's content.
    if (size < 1 || size > (1u << 20))
        return 0;
    uint32_t const version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
    RsrcFile_t* file = nullptr;
    if (RNewMemFile(&file, 0, 0) != mgNoErr)
        return 0;
    UHandle block = nullptr;
    if (DSNewHandleFromPtr(data + 1, &block, static_cast<uint32_t>(size - 1)) != mgNoErr ||
        RAdd(block, file, kDSTMResourceType, kId, nullptr) != mgNoErr) {
        // The block is disposed of here only when adding it failed; after a successful RAdd this
        // function leaves it to the file.
        if (block)
            DSDisposeHandle(block);
        RCloseFile(file);
        return 0;
    }
    DSTM map;
    int32_t changed = 0;
    MgErr const err = map.ReadFromResource(kId, file, version, nullptr, &changed);
    // The map is used after this close, so its entries must not depend on the open file.
    RCloseFile(file);
    Check(changed == 0 || changed == 1);
    if (version <= kDSTMLastUnreadableVersion)
        Check(err == bogusError && map.GetNumEntries() == 0);
    if (err == mgNoErr) {
        CheckLayout(map);
        if (Saveable(map))
            RoundTrip(map);
    }
    // The signature is also taken of a map whose read failed, so it must cope with whatever state
    // that leaves.
    MD5Digest digest;
    GetDSTMTypeSignature(&digest, &map);
    return 0;
}
