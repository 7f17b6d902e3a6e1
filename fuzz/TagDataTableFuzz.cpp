// Reads arbitrary bytes as a saved tagged data table, as the loader reads
// one from a VI file. The first byte's low two bits pick the reader's
// version: the current one, the band that counts each value's bytes, and
// the old ones whose element counts may be byte-reversed. A table read
// takes no byte it was not given, holds fewer than 65536 elements whose
// values read back, and saves at the current version to bytes that read
// into a table saving to the same bytes.
#include <optional>
#include <vector>

#include "ZBDataReaderFuzzSupport.h"
#include "data/flatten/ZBDataWriter.h"
#include "editor/shell/TagDataTable.h"
#include "manager/memory/OutputBuf.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTableVersions[4] = {0x08208002, 0x07002005, 0x06106008, 0x06502010};

// The saved form, or nothing when a value's copy asks for more memory than
// there is (a few bytes may declare a huge value): memory full, cleanly.
std::optional<Bytes> Saved(TagDataTable const& table) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, kTagValueVersion, 0, kBigEndianizer);
    MgErr const err = table.Flatten(&writer, false);
    Check(err == mgNoErr || err == mFullErr);
    Bytes bytes = TakeHandleBytes(out.GetHandle(true));
    if (err)
        return std::nullopt;
    return bytes;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > (1u << 16))
        return 0;
    uint32_t const version = kTableVersions[data[0] & 3];
    TagDataTable table;
    MgErr err = mgNoErr;
    {
        FuzzReader reader(data + 1, size - 1, version, kBigEndianizer);
        err = table.Unflatten(&*reader, 5);
    }
    if (err)
        return 0;
    std::optional<Bytes> const saved = Saved(table);
    if (!saved)
        return 0;
    TagDataTable again;
    {
        FuzzReader reader(saved->data(), saved->size(), kTagValueVersion, kBigEndianizer);
        Check(again.Unflatten(&*reader, 5) == mgNoErr);
    }
    Check(Saved(again) == saved);
    int32_t const elements = table.Clear();
    Check(elements >= 0 && elements < 65536 && again.Clear() == elements);
    return 0;
}
