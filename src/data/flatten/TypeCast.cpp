/*
 * Reinterprets a datum of one type as another by way of a big-endian byte vector. The source
 * becomes bytes by one of three routes: string contents, raw elements, or flattened elements; the
 * destination is then built from those bytes by the matching route. TypeCastConvert chooses each
 * side's route from the type codes, and fromName records that the bytes are a name rather than a
 * value. The vector owns its bytes, so the source is not read again once the destination is being
 * written.
 */
#include "data/flatten/TypeCast.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/core/ArraySizing.h"
#include "data/core/DefaultData.h"
#include "data/core/FlatTDForms.h"
#include "data/core/TDParts.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/numeric/TDNumericHandles.h"

namespace {

using Bytes = std::vector<uint8_t>;
using zb::LoadNative;
using zb::StoreNative;

// The byte and element counts checked against this cap stay well inside int32_t, so the index
// arithmetic on them cannot overflow.
constexpr int32_t kMaxBytes = 0x40000000;

bool IsStringKind(uint8_t code) {
    return code == 0x30 || code == 0x33 || code == 0x37;
}

// Apart from names and old Booleans, elements of these codes are moved as integers of 1, 2 or 4
// bytes. A code with another width must not be added, since PutBigEndian and GetBigEndian treat
// every width other than 1 and 2 as 4.
bool IsRawCode(uint8_t code) {
    switch (code) {
    case 0x01: case 0x02: case 0x03: case 0x05: case 0x06: case 0x07: case 0x09: case 0x15: case 0x16:
    case 0x17: case 0x19: case 0x21: case 0x70:
        return true;
    default:
        return false;
    }
}

bool IsEnum(uint8_t code) {
    return code >= 0x15 && code <= 0x17;
}

// The value of a raw element of width 1, 2 or 4 as big-endian bytes.
void PutBigEndian(uint8_t const* value, int32_t width, uint8_t* out) {
    uint32_t v = 0;
    if (width == 1)
        v = value[0];
    else if (width == 2)
        v = LoadNative<uint16_t>(value);
    else
        v = LoadNative<uint32_t>(value);
    // Shifting the value instead of copying memory gives the same bytes on any host. For width 2
    // and 0x1234 the shifts are 8 and 0, giving 0x12 then 0x34.
    for (int32_t i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}

void GetBigEndian(uint8_t const* bytes, int32_t width, uint8_t* value) {
    uint32_t v = 0;
    // The inverse of PutBigEndian: 0x12 then 0x34 builds up 0x1234, which is then stored in host
    // order at the element's width.
    for (int32_t i = 0; i < width; ++i)
        v = (v << 8) | bytes[i];
    if (width == 1)
        value[0] = static_cast<uint8_t>(v);
    else if (width == 2)
        StoreNative<uint16_t>(value, static_cast<uint16_t>(v));
    else
        StoreNative<uint32_t>(value, v);
}

// Limits a value to the last item, comparing unsigned. With 3 items a 7 becomes 2, and with no
// items every value becomes 0.
void ClampEnum(TDR const& td, uint8_t* value) {
    int32_t const items = TDRNumeric(td.GetTDImpPtr(), 1).GetEnum().GetNumItems();
    uint32_t const last = items > 0 ? static_cast<uint32_t>(items - 1) : 0;
    switch (td.GetTypeCode()) {
    case 0x15: if (*value > last) *value = static_cast<uint8_t>(last); break;
    case 0x16: if (LoadNative<uint16_t>(value) > last) StoreNative<uint16_t>(value, static_cast<uint16_t>(last)); break;
    default: if (LoadNative<uint32_t>(value) > last) StoreNative<uint32_t>(value, last); break;
    }
}

// The bytes of the string handle.
Bytes StringBytes(void const* h) {
    // A null handle, an empty one and a count of 0 or less all yield no bytes.
    auto const s = static_cast<LStrHandle>(const_cast<void*>(h));
    if (!s || !*s || (*s)->cnt <= 0)
        return {};
    return Bytes((*s)->str, (*s)->str + (*s)->cnt);
}

// Reuses the handle in *var or makes one when it is null, so the variable must be initialized
// before the call.
MgErr SetString(LStrHandle* var, Bytes const& bytes) {
    auto* const h = reinterpret_cast<DSHandle*>(var);
    if (MgErr err = DSSetHandleSizeOrNewHandle(h, static_cast<uint32_t>(bytes.size()) + 4))
        return err;
    auto const n = static_cast<int32_t>(bytes.size());
    std::memcpy(**h, &n, sizeof n);
    if (n)
        std::memcpy(**h + 4, bytes.data(), bytes.size());
    return mgNoErr;
}

// data points into the source and is not owned; it is null for an array whose handle is null or
// empty.
struct Operand {
    TDR elt;
    uint8_t const* data = nullptr;
    int32_t count = 0;
    bool array = false;
};

// The elements of a one-dimensional array handle or the one scalar.
Operand SourceOperand(TDR const& td, void const* src) {
    Operand op;
    uint8_t const code = td.GetTypeCode();
    op.array = code == 0x40 || code == 0x4F;
    if (!op.array) {
        op.elt = td;
        op.data = static_cast<uint8_t const*>(src);
        op.count = 1;
        return op;
    }
    op.elt = EltOf(td);
    auto const h = static_cast<DSHandle>(const_cast<void*>(src));
    op.count = ArrayLengthWord(h);
    // Elements start after the array header, whose size depends on the element type, so the offset
    // comes from ArrayHeaderSize rather than a fixed 4.
    op.data = h && *h ? *h + ArrayHeaderSize(op.elt, 1) : nullptr;
    return op;
}

MgErr RawToBytes(Operand const& op, bool oldBoolean, Bytes* s) {
    uint8_t const code = op.elt.GetTypeCode();
    // A tag is turned into its object's name, not its number, and only the first element is used.
    // If the service is not installed or there is no data, the name stays null and the bytes are
    // empty.
    if (op.elt.IsRefnumTag()) {
        auto const copy = GetTDServices().copyRefObjName;
        LStrHandle name = nullptr;
        if (copy && op.data)
            copy(reinterpret_cast<uint32_t const*>(op.data), &name, -1);
        *s = StringBytes(name);
        if (name)
            DSDisposeHandle(reinterpret_cast<DSHandle>(name));
        return mgNoErr;
    }
    bool const word = oldBoolean && code == 0x21;
    // An old-form Boolean takes 2 bytes in the output although it is read from one byte in memory.
    int32_t const size = word ? 2 : op.elt.DataSizeCore(0);
    // Dividing the cap by the size keeps the product of count and size from overflowing before it
    // is tested.
    if (op.count < 0 || size <= 0 || op.count >= kMaxBytes / size)
        return 2;
    if (word && op.array) {
        // Old Boolean arrays are packed into 16-bit words, first element in the highest bit. For
        // 17 elements (17 + 15) >> 4 gives 2 words, so 4 bytes; element 9 lands in byte 1 under
        // mask 0x40.
        s->assign(static_cast<size_t>((op.count + 15) >> 4) * 2, 0);
        for (int32_t i = 0; i < op.count; ++i)
            if (op.data[i])
                (*s)[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(0x80 >> (i % 8));
        return mgNoErr;
    }
    s->assign(static_cast<size_t>(op.count) * static_cast<size_t>(size), 0);
    for (int32_t i = 0; i < op.count; ++i) {
        // A single old Boolean sets the top bit of its first byte, the bit BytesToRawScalar tests
        // when reading one back.
        if (word)
            (*s)[2 * static_cast<size_t>(i)] = op.data[i] ? 0x80 : 0;
        else
            PutBigEndian(op.data + i * size, size, s->data() + i * size);
    }
    return mgNoErr;
}

// Joins the flattened elements end to end with no count in front. Each is measured first and then
// written into exactly the room added for it.
MgErr FlattenedToBytes(Operand const& op, int32_t flags, Bytes* s) {
    int32_t const size = op.elt.DataSizeCore(0);
    if (op.count < 0)
        return 2;
    for (int32_t i = 0; i < op.count; ++i) {
        void const* const p = op.data + static_cast<int64_t>(i) * size;
        int32_t const f = FlatSizeTDR(op.elt, p, flags);
        if (f < 0 || s->size() + static_cast<size_t>(f) >= static_cast<size_t>(kMaxBytes))
            return 2;
        // Kept as an offset because resize may move the vector's storage and leave an earlier
        // pointer dangling.
        size_t const at = s->size();
        s->resize(at + static_cast<size_t>(f));
        MgErr err = mgNoErr;
        FlattenDataTDR(s->data() + at, static_cast<uint32_t>(f), op.elt, p, flags, &err);
        if (err)
            return err;
    }
    return mgNoErr;
}

MgErr BytesToRawScalar(TDR const& dstTD, TDR const& elt, Bytes const& s, bool oldBoolean, uint8_t* dst,
                       bool fromName) {
    uint8_t const code = elt.GetTypeCode();
    // Bytes that hold a name are looked up to find the refnum; without the lookup service the
    // result is 53. Bytes from any other source are taken as the refnum's raw value further down.
    if (elt.IsRefnumTag() && fromName) {
        auto const find = GetTDServices().findRefnumByName;
        LStrHandle name = nullptr;
        if (MgErr err = SetString(&name, s))
            return err;
        MgErr const err = find ? find(name, dst, dstTD) : 53;
        DSDisposeHandle(reinterpret_cast<DSHandle>(name));
        return err;
    }
    int32_t const size = elt.DataSizeCore(0);
    if (oldBoolean && code == 0x21) {
        *dst = !s.empty() && (s[0] & 0x80) ? 1 : 0;
        return mgNoErr;
    }
    // A short string fills the high-order bytes; the rest is zero.
    Bytes value(static_cast<size_t>(size), 0);
    // Two bytes 0x12 0x34 for a 4-byte value give 0x12340000. Bytes beyond the width are ignored.
    std::copy_n(s.begin(), std::min(s.size(), value.size()), value.begin());
    GetBigEndian(value.data(), size, dst);
    if (IsEnum(code))
        ClampEnum(elt, dst);
    return mgNoErr;
}

MgErr BytesToRawArray(TDR const& elt, Bytes const& s, bool oldBoolean, DSHandle* h) {
    uint8_t const code = elt.GetTypeCode();
    bool const bits = oldBoolean && code == 0x21;
    int32_t const size = elt.DataSizeCore(0);
    // A packed Boolean byte grows into 8 elements of a byte each, so the input is held to an
    // eighth of the cap.
    if (size <= 0 || s.size() >= static_cast<size_t>(kMaxBytes) / 8)
        return 2;
    // Leftover bytes are dropped: 7 bytes of 2-byte elements make 3. Packed Booleans give 8
    // elements a byte, so 17 written as 4 bytes come back as 32.
    int32_t const count = bits ? static_cast<int32_t>(s.size() * 8) : static_cast<int32_t>(s.size()) / size;
    if (MgErr err = SetArraySizeAndDim(elt, h, count))
        return err;
    // Sizing may leave the variable null, and then there is nothing to fill.
    if (!*h)
        return mgNoErr;
    uint8_t* const elts = **h + ArrayHeaderSize(elt, 1);
    for (int32_t i = 0; i < count; ++i) {
        if (bits) {
            elts[i] = (s[static_cast<size_t>(i / 8)] & (0x80 >> (i % 8))) ? 1 : 0;
            continue;
        }
        GetBigEndian(s.data() + i * size, size, elts + i * size);
        if (IsEnum(code))
            ClampEnum(elt, elts + i * size);
    }
    return mgNoErr;
}

MgErr BytesToFlattened(TDR const& dstTD, TDR const& elt, Bytes const& s, bool array, int32_t flags, void* dst) {
    // Measured with a null datum, this is used as the least room an element takes, both for
    // padding and for estimating the element count.
    int32_t const f = FlatSizeTDR(elt, nullptr, 0);
    auto const n = static_cast<int32_t>(s.size());
    if (!array) {
        Bytes padded = s;
        // Old contents are released before the memory is cleared, as clearing first would lose the
        // handles. The input is then padded with zeros: with f = 8 and 5 bytes given, 3 are added.
        if (n < f) {
            DeflateDataTDR(dstTD, dst);
            std::memset(dst, 0, static_cast<size_t>(dstTD.DataSizeCore(0)));
            padded.resize(static_cast<size_t>(f), 0);
        }
        MgErr err = mgNoErr;
        UnFlattenDataTDR(padded.data(), 0, elt, dst, static_cast<int32_t>(padded.size()), flags, nullptr,
                         kBigEndianizer, &err);
        return mgNoErr;
    }
    // Gives an upper estimate, as elements with contents take more than f bytes. With f = 4 and 12
    // bytes the count is 3; if the first element uses 8 and the second 4, the third keeps its
    // freshly inflated value.
    int32_t const count = f > 0 ? n / f : 0;
    auto* const h = static_cast<DSHandle*>(dst);
    if (MgErr err = SetArraySzAndInflateNewEltTDR(elt, elt.DataSizeCore(0), 1, h, count))
        return err;
    // The header word is set to the count explicitly, so the array's length matches the elements
    // prepared above.
    if (*h)
        std::memcpy(**h, &count, sizeof count);
    int32_t offset = 0;
    int32_t const size = elt.DataSizeCore(0);
    for (int32_t i = 0; *h && i < count && offset < n; ++i) {
        MgErr err = mgNoErr;
        uint8_t* const p = **h + ArrayHeaderSize(elt, 1) + static_cast<int64_t>(i) * size;
        int32_t const read = UnFlattenDataTDR(s.data(), offset, elt, p, n - offset, flags, nullptr, kBigEndianizer, &err);
        if (err)
            return mgArgErr;
        // Advances by what was really consumed, since flattened elements can differ in length.
        offset += read;
    }
    return mgNoErr;
}

}  // namespace

MgErr TypeCastConvert(DSTM const* map, int32_t srcIndex, int32_t dstIndex, void const* src, void* dst,
                      uint32_t flags, void const*) {
    TDR const srcTD = DSTMEntryTD(map, srcIndex);
    TDR const dstTD = DSTMEntryTD(map, dstIndex);
    uint8_t const srcCode = srcTD.GetTypeCode();
    uint8_t const dstCode = dstTD.GetTypeCode();
    if (srcCode == 0x3F || dstCode == 0x3F || !dst)
        return mgArgErr;
    // A null source gives an emptied destination: its handles are released, then the datum is
    // zeroed so that no stale pointers stay behind.
    if (!src) {
        DeflateDataTDR(dstTD, dst);
        std::memset(dst, 0, static_cast<size_t>(dstTD.DataSizeCore(0)));
        return mgNoErr;
    }
    bool const oldBoolean = (flags & kTypeCastOldBoolean) != 0;
    int32_t const flatFlags = oldBoolean ? 1 : 0;

    Bytes s;
    bool fromName = IsStringKind(srcCode);
    // A string source counts as a name, so casting one to a refnum tag leads to a lookup.
    if (fromName) {
        s = StringBytes(src);
    } else {
        Operand const op = SourceOperand(srcTD, src);
        fromName = op.elt.IsRefnumTag();
        MgErr const err = IsRawCode(op.elt.GetTypeCode()) ? RawToBytes(op, oldBoolean, &s)
                                                          : FlattenedToBytes(op, flatFlags, &s);
        if (err)
            return err;
    }

    // A string destination takes the bytes as they are, so none of the element handling below
    // applies.
    if (IsStringKind(dstCode))
        return SetString(static_cast<LStrHandle*>(dst), s);
    bool const array = dstCode == 0x40 || dstCode == 0x4F;
    TDR const elt = array ? EltOf(dstTD) : dstTD;
    // The element's code decides the route for arrays and scalars alike, so this test comes before
    // the split between the two raw forms.
    if (!IsRawCode(elt.GetTypeCode()))
        return BytesToFlattened(dstTD, elt, s, array, flatFlags, dst);
    if (array)
        return BytesToRawArray(elt, s, oldBoolean, static_cast<DSHandle*>(dst));
    return BytesToRawScalar(dstTD, elt, s, oldBoolean, static_cast<uint8_t*>(dst), fromName);
}
