// Reads arbitrary bytes as the body of a saved link record (after its code)
// of the class and at the version word the first two bytes pick, from an
// exact-size copy, so that no read goes past the bytes. A record read
// without error writes at that version and reads back over exactly what
// was written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "SavedRecordClasses.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"

namespace {

std::unique_ptr<LinkRefSaveInfo> Read(SavedRecordClass const& c, uint8_t const* bytes, size_t size, uint32_t version,
                                      MgErr* err, uint32_t* consumed) {
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), bytes, size);
    MemInputBuf input(copy.get(), uint32_t(size));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    std::unique_ptr<LinkRefSaveInfo> record(c.read(err, c.code, &reader));
    *consumed = input.GetBytesRead();
    Check(*consumed <= size);
    Check((*err == mgNoErr) == (record != nullptr));
    return record;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static int const s_started = StartTypeDescTarget();
    if (s_started != 0 || size < 2 || size > (1u << 20))
        return 0;
    SavedRecordClass const& c = kSavedRecordClasses[data[0] % kSavedRecordClassCount];
    uint32_t const version = kSavedRecordVersions[data[1] % kSavedRecordVersionCount];
    MgErr err = mgNoErr;
    uint32_t consumed = 0;
    std::unique_ptr<LinkRefSaveInfo> const record = Read(c, data + 2, size - 2, version, &err, &consumed);
    if (!record)
        return 0;
    Check(record->m_typeCode == c.code);
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (record->Flatten(&writer) != mgNoErr)
        return 0;
    DSHandle const h = out.GetHandle(false);
    if (!h)
        return 0;
    std::vector<uint8_t> const written(*h, *h + DSGetHandleSize(h));
    Check(written.size() >= 4);
    std::unique_ptr<LinkRefSaveInfo> const again =
        Read(c, written.data() + 4, written.size() - 4, version, &err, &consumed);
    if (again)
        Check(consumed == written.size() - 4);
    return 0;
}
