// Reads arbitrary bytes as the tail of a host's VI download, as the
// download does before it loads: the record's fields and blocks, each block
// inside the tail and after the one before, then the image opened as an
// in-memory resource file and closed again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"
#include "server/remote/download/RTDownloadRecord.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (InitResourceManager() != mgNoErr)
        return 0;
    // A copy of just the input's size, so that any read past it is seen.
    std::vector<uint8_t> const tail(data, data + size);
    int32_t const tailSz = static_cast<int32_t>(size);
    RTDownloadRecord rec;
    MgErr const err = ReadDownloadRecord(tail.data(), tailSz, &rec);
    Check(err == mgNoErr || err == kDownloadRecordErr);
    if (err)
        return 0;
    uint8_t const* at = tail.data() + kDownloadFixedSize;
    for (RTBlock const* b : {&rec.image, &rec.skipped, &rec.received, &rec.path, &rec.panelData, &rec.debugData}) {
        Check(b->size >= 0 && b->data == at + 4);
        at = b->data + b->size;
        Check(at <= tail.data() + tail.size());
    }
    Check(std::memcmp(rec.name, tail.data() + 16, sizeof rec.name) == 0);
    UHandle image = DSNewHandle(static_cast<uint32_t>(rec.image.size));
    if (!image)
        return 0;
    if (rec.image.size > 0)
        std::memcpy(*image, rec.image.data, static_cast<size_t>(rec.image.size));
    RsrcFile_t* file = nullptr;
    if (ROpenFileRefnum(nullptr, 1, &file, nullptr, nullptr, image) == mgNoErr)
        RCloseFile(file);
    else
        DSDisposeHandle(image);
    return 0;
}
