// Arbitrary strings through the unflatten-from-string node. The first byte
// picks the type (its low four bits, of the fixed set), the byte order
// (bits 4 and 5, 3 the unknown one), whether the size was prepended (bit
// 6) and whether the rest is a substring record (bit 7); the rest is the
// string. The node may read no byte it was not given, the rest is a tail
// of the string, and the datum stays a valid datum of the type. A datum
// read flattens through every flatten node of its byte order to the same
// bytes (with a type string of the 7.0.8 form, its sizes kept or not, to
// the same as each other), and where the node can tell the sizes it makes
// up, those bytes read back whole to a datum that flattens to them again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataFuzzSupport.h"
#include "StringNodeFuzzTypes.h"
#include "data/core/DefaultData.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/flatten/FlatStringNodes.h"
#include "data/mutation/TypeStrings.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kKeepTypeSizes = 0x400;
constexpr MgErr kTypeStringFailed = 1109;

Bytes TakeString(LStrHandle s) {
    Bytes out;
    if (s) {
        Check((*s)->cnt >= 0 && 4 + static_cast<int64_t>((*s)->cnt) <= DSGetHandleSize(reinterpret_cast<UHandle>(s)));
        out.assign((*s)->str, (*s)->str + (*s)->cnt);
        DSDisposeHandle(reinterpret_cast<DSHandle>(s));
    }
    return out;
}

// The datum through the node that flattens with a byte order; typeForm 1
// also writes the type string, 2 writes it with flag 0x400 set (what the
// type string would lose kept).
Bytes Flattened(DSTM const& map, void const* datum, int32_t prepend, int32_t order, int32_t typeForm) {
    LStrHandle flat = nullptr;
    UHandle type = typeForm ? DSNewHClr(0) : nullptr;
    int32_t const flags = typeForm == 2 ? kKeepTypeSizes : 0;
    MgErr const err = FlattenInZBStr_OldForNMEEndnzr(&flat, &map, 0, datum, flags, type, prepend, order);
    // A type string that cannot be written fails the node, not the data.
    Check(err == mgNoErr || (type && err == kTypeStringFailed));
    if (type) {
        int32_t const words = TypeStringWordCount(type);
        Check(err || words > 0);
        DSDisposeHandle(type);
    }
    Check(flat != nullptr);
    return TakeString(flat);
}

// The big-endian nodes with the size prepended: into a handle given, into
// none, and into a variable.
void CheckPlainNodes(DSTM const& map, void const* datum, Bytes const& expected) {
    Check(FlattenInZBStr_Old(nullptr, &map, 0, datum, 0) == mgNoErr);
    LStrHandle into = reinterpret_cast<LStrHandle>(DSNewHClr(4));
    Check(into && FlattenInZBStr_Old(into, &map, 0, datum, 0) == mgNoErr);
    Check(TakeString(into) == expected);
    LStrHandle var = nullptr;
    Check(FlattenInZBStr_OldForNME(&var, &map, 0, datum, 0) == mgNoErr);
    Check(TakeString(var) == expected);
}

LStrHandle NewString(uint8_t const* bytes, uint32_t n) {
    auto const str = reinterpret_cast<LStrHandle>(DSNewHandle(4 + n));
    if (str) {
        zb::StoreNative<int32_t>(*str, static_cast<int32_t>(n));
        MoveBlock(bytes, (*str)->str, n);
    }
    return str;
}

void CheckRoundTrip(TDR const& td, DSTM const& map, void const* datum, int32_t prepended, int32_t order) {
    Bytes const bytes = Flattened(map, datum, prepended, order, 0);
    // With a type string the data take the form of its version.
    Check(Flattened(map, datum, prepended, order, 1) == Flattened(map, datum, prepended, order, 2));
    if (order == 0 && prepended)
        CheckPlainNodes(map, datum, bytes);
    // Without its sizes an array's element count is made up from the
    // string's length and the elements' size on the controller.
    if (!prepended && td.IsArray())
        return;
    LStrHandle const str = NewString(bytes.data(), static_cast<uint32_t>(bytes.size()));
    DefaultDataBuffer back(td, 0);
    if (!str || !back.GetData()) {
        DSDisposeHandle(reinterpret_cast<DSHandle>(str));
        return;
    }
    LStrHandle rest = nullptr;
    MgErr const err = UnFlattenZBStrConvert_OldEndnzr(str, &map, 0, back.GetData(), 0, nullptr, prepended, order,
                                                      &rest, 0);
    Check(err == mgNoErr);
    Check(TakeString(rest).empty());
    Check(Flattened(map, back.GetData(), prepended, order, 0) == bytes);
    back.Release(1);
    DSDisposeHandle(reinterpret_cast<DSHandle>(str));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x100000)
        return 0;
    TDR const td = stringnode_fuzz::Type(data[0] & 0x0F);
    if (td.IsEmpty())
        return 0;
    int32_t const order = (data[0] >> 4) & 3;
    int32_t const prepended = (data[0] >> 6) & 1;
    int32_t const asSubString = (data[0] >> 7) & 1;
    DSTM map;
    if (map.AppendEntry(DSTMEntry(td, 0)) != mgNoErr)
        return 0;
    auto const n = static_cast<uint32_t>(size - 1);
    LStrHandle const str = NewString(data + 1, n);
    if (!str)
        return 0;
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
        if (!err)
            CheckRoundTrip(td, map, datum.GetData(), prepended, order);
        datum.Release(1);
    }
    DSDisposeHandle(reinterpret_cast<DSHandle>(str));
    return 0;
}
