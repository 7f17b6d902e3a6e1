// Arbitrary bytes as a library version's text and as its flattened words. A
// text is taken whole or not at all; words read without error write back as
// the bytes they were read from, and a short stream leaves the version as
// it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "project/library/LibVersionText.h"

namespace {

void ParseText(uint8_t const* data, size_t size) {
    auto const text = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + size)));
    if (!text)
        return;
    (*text)->cnt = static_cast<int32_t>(size);
    if (size)
        std::memcpy((*text)->str, data, size);
    LibVersion const before{9, 8, 7, 6};
    LibVersion v = before;
    MgErr const err = ParseLibVersionText(text, &v);
    Check(err == mgNoErr || (err == 74 && v == before));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

void UnFlattenAndBack(uint8_t const* data, size_t size) {
    std::vector<uint8_t> const bytes(data, data + size);
    MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ZBDataReader reader(&input, gZBVersion, nullptr, 0, kBigEndianizer);
    LibVersion const before{9, 8, 7, 6};
    LibVersion v = before;
    if (v.UnFlatten(&reader) != mgNoErr) {
        Check(size < 8 && v == before);
        return;
    }
    Check(input.GetBytesRead() == 8);
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, gZBVersion, 0, kBigEndianizer);
    Check(v.Flatten(&writer) == mgNoErr);
    std::vector<uint8_t> const back = TakeHandleBytes(out.GetHandle(true));
    Check(back.size() == static_cast<size_t>(LibVersion::FlatSize(&writer)) &&
          std::memcmp(back.data(), bytes.data(), back.size()) == 0);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static int const started = StartTypeDescTarget();
    if (started)
        return 0;
    ParseText(data, size);
    UnFlattenAndBack(data, size);
    return 0;
}
