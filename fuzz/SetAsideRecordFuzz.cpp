// Reads arbitrary bytes as the body of a set-aside saved record (after its
// code) of the kind and at the version word the first two bytes pick, from
// an exact-size copy, through both its saved-record reader and its unflatten
// function: both agree and stay inside the bytes. A record read without
// error, written where its writer writes the form read, reads back over
// exactly what was written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "SetAsideRecordClasses.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"

namespace {

struct Outcome {
    std::unique_ptr<LinkRefSaveInfo> record;
    MgErr err = mgNoErr;
    uint32_t consumed = 0;
};

Outcome Read(SetAsideRecordClass const& c, uint8_t const* bytes, size_t size, uint32_t version) {
    std::unique_ptr<uint8_t[]> const copy(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(copy.get(), bytes, size);
    Outcome o;
    MemInputBuf input(copy.get(), uint32_t(size));
    ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
    o.record.reset(c.read(&o.err, c.code, &reader));
    o.consumed = input.GetBytesRead();
    Check(o.consumed <= size);
    Check((o.err == mgNoErr) == (o.record != nullptr));
    MemInputBuf again(copy.get(), uint32_t(size));
    ZBDataReader second(&again, version, nullptr, 0, kBigEndianizer);
    MgErr const dropped = c.unflatten(&second, nullptr, nullptr);
    Check((dropped == mgNoErr) == (o.err == mgNoErr));
    Check(again.GetBytesRead() == o.consumed || o.err != mgNoErr);
    return o;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static int const s_started = StartTypeDescTarget();
    if (s_started != 0 || size < 2 || size > (1u << 20))
        return 0;
    SetAsideRecordClass const& c = kSetAsideRecordClasses[data[0] % kSetAsideRecordClassCount];
    uint32_t const version = kSetAsideRecordVersions[data[1] % kSetAsideRecordVersionCount];
    Outcome const first = Read(c, data + 2, size - 2, version);
    if (!first.record || version <= c.firstWrittenVersion)
        return 0;
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    if (first.record->Flatten(&writer) != mgNoErr)
        return 0;
    DSHandle const h = out.GetHandle(false);
    if (!h)
        return 0;
    std::vector<uint8_t> const written(*h, *h + DSGetHandleSize(h));
    Check(written.size() >= 4);
    Outcome const back = Read(c, written.data() + 4, written.size() - 4, version);
    if (back.record)
        Check(back.consumed == written.size() - 4);
    return 0;
}
