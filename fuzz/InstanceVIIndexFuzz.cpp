// Reads arbitrary bytes as the index of the instance VIs an owner holds:
// the count is checked against the bytes, and a read index lists exactly as
// many numbers as the bytes hold room for what the count says. The same bytes
// are read again as the index resource of a file in memory, which must give
// the same index, and a file without the resource answers that it has none.
#include <cstddef>
#include <cstdint>

#include "VIResourceFuzzSupport.h"
#include "panel/load/InstanceVIIndex.h"
#include "panel/load/VIResourceBytes.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    InitResourceManager();
    if (size > 1 << 20)
        return 0;
    InstanceVIIndex index;
    MgErr const err = ParseInstanceVIIndex(data, static_cast<uint32_t>(size), &index);
    Check(err == mgNoErr || err == kShortResourceErr || err == mFullErr);
    if (err == mgNoErr)
        Check(size >= kInstanceIndexNameField + 4 + 4 * index.numbers.size());
    else
        Check(index.numbers.empty());

    RsrcFile_t* const file = MemFileWithResource(kResTypeVINS, 0, data, size);
    InstanceVIIndex fromFile;
    Check(ReadInstanceVIIndex(file, &fromFile) == err);
    Check(fromFile.numbers == index.numbers);
    Check(RCloseFile(file) == mgNoErr);

    RsrcFile_t* const other = MemFileWithResource(kResTypeVINS, 1, data, size);
    Check(ReadInstanceVIIndex(other, &fromFile) == kNoResourceErr);
    Check(RCloseFile(other) == mgNoErr);
    return 0;
}
