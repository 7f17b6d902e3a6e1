// Arbitrary strings through the unflatten-from-string node. The first byte
// picks the type (its low four bits, of the fixed set), the byte order
// (bits 4 and 5, 3 the unknown one), whether the size was prepended (bit
// 6) and whether the rest is a substring record (bit 7); the rest is the
// string. The node may read no byte it was not given, the rest is a tail
// of the string, and the datum stays a valid datum of the type.
#include <cstddef>
#include <cstdint>

#include "DataFuzzSupport.h"
#include "data/core/DefaultData.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/flatten/FlatStringNodes.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/DSTM.h"
#include "typedesc/core/TDFlatForm.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x100000)
        return 0;
    TDR const td = XmlFuzzType(data[0] & 0x0F);
    if (td.IsEmpty())
        return 0;
    int32_t const order = (data[0] >> 4) & 3;
    int32_t const prepended = (data[0] >> 6) & 1;
    int32_t const asSubString = (data[0] >> 7) & 1;
    DSTM map;
    if (map.AppendEntry(DSTMEntry(td, 0)) != mgNoErr)
        return 0;
    auto const n = static_cast<uint32_t>(size - 1);
    LStrHandle str = reinterpret_cast<LStrHandle>(DSNewHandle(4 + n));
    if (!str)
        return 0;
    zb::StoreNative<int32_t>(*str, static_cast<int32_t>(n));
    MoveBlock(data + 1, (*str)->str, n);
    DefaultDataBuffer datum(td, 0);
    if (datum.GetData()) {
        struct {
            uint8_t const* p;
            int32_t length;
            int32_t stride;
        } record{nullptr, -1, 0};
        LStrHandle rest = nullptr;
        void* const out = asSubString ? static_cast<void*>(&record) : static_cast<void*>(&rest);
        MgErr const err =
            UnFlattenZBStrConvert_OldEndnzr(str, &map, 0, datum.GetData(), 0, nullptr, prepended, order, out, asSubString);
        if (!err && asSubString) {
            Check(record.length >= 0 && static_cast<uint32_t>(record.length) <= n && record.stride == 1);
            Check(record.length == 0 ? !record.p : record.p == (*str)->str + (n - record.length));
        }
        if (!err && !asSubString) {
            Check(rest && (*rest)->cnt >= 0 && static_cast<uint32_t>((*rest)->cnt) <= n);
        }
        if (rest)
            DSDisposeHandle(reinterpret_cast<DSHandle>(rest));
        datum.Release(1);
    }
    DSDisposeHandle(reinterpret_cast<DSHandle>(str));
    return 0;
}
