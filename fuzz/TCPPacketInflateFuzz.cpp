// Reads arbitrary bytes as a received VI-server body. The first byte counts
// the script bytes that follow it (at most 15) and, with bit 4, reads the
// body through a size given apart (the body's less the high 3 bits, all of
// them set meaning none given); each script byte picks a read (its low 3
// bits), whether it advances (bit 3) and, for a path, its length (the high
// bits), for read 7 bounds, a point or a plane point (bits 4 and 5). Descriptors read in either form have their datum
// unflattened from the rest of the body. The offset never leaves the body,
// a failed read never moves it, nor does a read without advance (but for
// a datum that does not read, which moves it to the end).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DataFuzzSupport.h"
#include "data/mutation/TypeMutation.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"

namespace {

// The largest datum laid out for a descriptor read.
constexpr int32_t kMaxDatumBytes = 1 << 16;

void UnflattenInto(TCPPacketInflateHelper& r, TDR const& td) {
    int32_t const size = td.DataSizeCore(0);
    if (td.IsEmpty() || size < 0 || size > kMaxDatumBytes)
        return;
    std::vector<uint64_t> datum(static_cast<size_t>(size) / 8 + 2, 0);
    int32_t const before = r.Offset();
    MgErr const err = r.UnFlattenData(td, datum.data(), 0, r.Size() - r.Offset(), nullptr);
    Check(err || r.Offset() == before);
    td.DeflateData(datum.data(), 1);
}

void RunScriptByte(TCPPacketInflateHelper& r, uint8_t op) {
    int32_t const advance = (op >> 3) & 1;
    int32_t const before = r.Offset();
    switch (op & 7) {
    case 0:
        r.ReadLong(advance);
        break;
    case 1:
        r.ReadWord(advance);
        break;
    case 2:
        DSDisposePtr(r.ReadPStr(advance));
        break;
    case 3:
        DSDisposeHandle(reinterpret_cast<UHandle>(r.ReadLStrHandle(advance)));
        break;
    case 4: {
        Path_t** path = r.ReadPath(op >> 4 ? op >> 4 : r.Size() - r.Offset(), advance);
        if (path)
            FDisposePath(path);
        break;
    }
    case 5:
    case 6: {
        int32_t size = -1;
        TDR const td = r.ReadTypeDescriptor(advance, (op & 7) == 5, &size);
        Check(td.IsEmpty() ? size == 0 : size > 0);
        // The old form moves past a whole descriptor that it could not build.
        Check(!td.IsEmpty() || r.Offset() == before || (advance && (op & 7) == 5));
        Check(advance || r.Offset() == before);
        // A datum that does not read moves the offset to the end.
        UnflattenInto(r, td);
        Check(r.Offset() >= 0 && r.Offset() <= r.Size());
        return;
    }
    default:
        if (((op >> 4) & 3) == 1) {
            Point p{};
            r.ReadPoint(&p, advance);
        } else if (((op >> 4) & 3) == 2) {
            ZBPoint p{};
            r.ReadZBPoint(&p, advance);
        } else {
            ZBBounds b{};
            r.ReadZBBounds(&b, advance);
        }
        break;
    }
    Check(r.Offset() >= 0 && r.Offset() <= r.Size());
    Check(advance || r.Offset() == before);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static int const started = [] {
        InstallTypeMutationServices();
        return StartDataTarget();
    }();
    if (started || size == 0 || size > 0x10000)
        return 0;
    size_t const scriptSize = data[0] & 15;
    if (size < 1 + scriptSize)
        return 0;
    std::vector<uint8_t> const script(data + 1, data + 1 + scriptSize);
    size_t const bodySize = size - 1 - scriptSize;
    // Exactly the body's bytes, so that a read past them is caught.
    DSHandle body = DSNewHandle(static_cast<uint32_t>(bodySize));
    if (!body)
        return 0;
    if (bodySize)
        std::memcpy(*body, data + 1 + scriptSize, bodySize);
    auto const run = [&](TCPPacketInflateHelper& r) {
        for (uint8_t op : script)
            RunScriptByte(r, op);
    };
    if (data[0] & 0x10) {
        int32_t const cut = data[0] >> 5;
        TCPPacketInflateHelper r(nullptr, body, cut == 7 ? -1 : static_cast<int32_t>(bodySize) - cut);
        Check(r.Size() >= 0 && r.Size() <= static_cast<int32_t>(bodySize));
        run(r);
    } else {
        TCPPacketInflateHelper r(nullptr, body);
        run(r);
    }
    DSDisposeHandle(body);
    return 0;
}
