#include "data/mutation/TypeStrings.h"

#include <vector>

#include "data/mutation/LockFlat.h"
#include "data/mutation/TDStrip.h"
#include "data/mutation/TypeMutation.h"
#include "data/mutation/TypeMutationCore.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/flat/FlatTDChildren.h"
#include "typedesc/core/flat/TDNesting.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kNameFlag = 0x40;
constexpr uint32_t kMaxFlatSize = 0xFFFF;

bool IsStringCode(uint8_t code) {
    return code == 0x30 || code == 0x32 || code == 0x33 || code == 0x37;
}

uint32_t Padded(uint32_t n) {
    return (n + 1u) & ~1u;
}

int32_t StringFormat(TDIter d) {
    uint32_t const size = d.Avail();
    uint8_t const* p = d.Ptr();
    if (!(FlatTDFlags(d) & kNameFlag))
        return size == 4 ? kFlatTypeOld : size == 8 ? kFlatTypeCurrent : kFlatTypeMalformed;
    if (size <= 9)
        return kFlatTypeOld;
    bool const old = (size > 4 && size == 4 + Padded(1u + p[4])) || (size > 5 && size == 4 + Padded(1u + p[5]));
    bool const current = size > 8 && size == 8 + Padded(1u + p[8]);
    if (old != current)
        return old ? kFlatTypeOld : kFlatTypeCurrent;
    return old ? kFlatTypeMalformed : kFlatTypeAmbiguous;
}

int32_t Format(TDIter it, uint32_t depth);

// The first decisive result of the elements; else 3 when one was ambiguous,
// else the last.
int32_t ElementsFormat(TDIter d, uint32_t off, uint32_t n, uint32_t depth) {
    int32_t last = kFlatTypeUndecided;
    bool ambiguous = false;
    for (uint32_t i = 0; i < n; ++i) {
        TDIter const e = flattd::WholeAt(d, off);
        if (!e)
            return kFlatTypeMalformed;
        last = Format(e, depth + 1);
        if (last == kFlatTypeOld || last == kFlatTypeCurrent || last == kFlatTypeMalformed)
            return last;
        ambiguous |= last == kFlatTypeAmbiguous;
        off += e.Avail();
    }
    return ambiguous ? kFlatTypeAmbiguous : last;
}

int32_t Format(TDIter it, uint32_t depth) {
    TDIter const d = FlatTDWhole(it);
    if (!d || depth > kMaxNestingDepth)
        return kFlatTypeMalformed;
    uint8_t const code = FlatTDCode(d);
    if (IsStringCode(code))
        return StringFormat(d);
    switch (code) {
        case 0x20: return kFlatTypeOld;
        case 0x21: return kFlatTypeCurrent;
        case 0x40: {
            int32_t const n = flattd::I16(d, 4);
            return n < 0 ? kFlatTypeMalformed : ElementsFormat(d, 6 + 4 * static_cast<uint32_t>(n), 1, depth);
        }
        case 0x61: case 0x62:
            return ElementsFormat(d, 4, 1, depth);
        case 0x50: case 0x52:
            return ElementsFormat(d, 6, flattd::U16(d, 4), depth);
        case kFunctionCode: {
            uint32_t const n = flattd::U16(d, 4);
            return ElementsFormat(d, 8 + 2 * n, n, depth);
        }
        case 0x70:
            switch (flattd::RefnumKind(d)) {
                case 1: return ElementsFormat(d, 6, 1, depth);
                case 7: case 8: case 9: case 13: case 15: case 24: return kFlatTypeCurrent;
                default: return kFlatTypeUndecided;
            }
        case kTypedefWrapperCode:
            return kFlatTypeCurrent;
        default:
            return kFlatTypeUndecided;
    }
}

// Copies the descriptor into out with every string's size word removed or
// inserted; false when it is not whole, nests too deeply or grows too large.
bool Rewrite(TDIter it, bool remove, Bytes& out, uint32_t depth, int32_t* strings) {
    TDIter const d = FlatTDWhole(it);
    if (!d || depth > kMaxNestingDepth)
        return false;
    size_t const start = out.size();
    uint8_t const* p = d.Ptr();
    uint32_t pos = 0;
    if (IsStringCode(FlatTDCode(d))) {
        ++*strings;
        out.insert(out.end(), p, p + 4);
        if (remove) {
            pos = d.Avail() >= 8 ? 8 : d.Avail();
        } else {
            out.insert(out.end(), 4, 0xFF);
            pos = 4;
        }
    } else {
        bool const whole = flattd::EachChild(d, 0, [&](TDIter e) {
            auto const at = static_cast<uint32_t>(e.Ptr() - p);
            out.insert(out.end(), p + pos, p + at);
            pos = at + e.Avail();
            return Rewrite(e, remove, out, depth + 1, strings);
        });
        if (!whole)
            return false;
    }
    out.insert(out.end(), p + pos, p + d.Avail());
    size_t const size = out.size() - start;
    if (size > kMaxFlatSize)
        return false;
    SetAWord(out.data() + start, static_cast<int32_t>(size));
    return true;
}

MgErr StoreTypeString(UHandle h, uint8_t const* td, uint32_t size) {
    if (MgErr err = DSSetHandleSize(h, 4 + size))
        return err;
    zb::StoreNative<int32_t>(*h, static_cast<int32_t>(size / 2));
    MoveBlock(td, *h + 4, size);
    return mgNoErr;
}

}  // namespace

int32_t TypeStringWordCount(UHandle h) {
    int32_t const size = h && *h ? DSGetHandleSize(h) : 0;
    if (size < 4)
        return -1;
    int32_t const words = zb::LoadNative<int32_t>(*h);
    return words < 0 || words > (size - 4) / 2 ? -1 : words;
}

TDIter TypeStringTD(UHandle h) {
    int32_t const words = TypeStringWordCount(h);
    if (words < 0)
        return TDIter();
    return FlatTDWhole(TDIter(*h + 4, 2u * static_cast<uint32_t>(words)));
}

int32_t FlatTypeFormat(uint8_t const* td, int32_t words) {
    if (!td || words < 2)
        return kFlatTypeMalformed;
    return Format(TDIter(const_cast<uint8_t*>(td), 2u * static_cast<uint32_t>(words)), 0);
}

int32_t CountStringTDs(TDIter td) {
    Bytes scratch;
    int32_t strings = 0;
    return Rewrite(td, false, scratch, 0, &strings) ? strings : -1;
}

MgErr ConvertStringTDsInTypeString(UHandle typeString, bool toOld) {
    TDIter const td = TypeStringTD(typeString);
    if (!td)
        return mgArgErr;
    Bytes out;
    int32_t strings = 0;
    if (!Rewrite(td, toOld, out, 0, &strings))
        return mgArgErr;
    if (strings == 0)
        return mgNoErr;
    return StoreTypeString(typeString, out.data(), static_cast<uint32_t>(out.size()));
}

MgErr FlattenTDToOldTypeString(TDR const& in, UHandle typeString, bool strip) {
    PreviousVersionScope const scope(kTypeString708Version);
    if (in.IsEmpty() || !typeString)
        return mgArgErr;
    TDR td = in;
    if (strip)
        StripTDAttributes(in, &td, false, false);
    uint32_t const size = td.GetFlatTDSize(0);
    if (size > kMaxFlatSize)
        return mgArgErr;
    Bytes flat(size);
    if (!td.MakeFlatTD(flat.data(), 0))
        return mgArgErr;
    unsigned char* p = flat.data();
    unsigned char* end = p + flat.size();
    if (MgErr err = TypeMutationCoreBefore80(&p, &end, end, 1, 1, 0, 0, nullptr, nullptr, nullptr, 0, 0))
        return err;
    auto const written = static_cast<uint32_t>(end - p);
    BastardizeMutateNoCheck(&p, written, 1, kTypeString708Version);
    return StoreTypeString(typeString, p, written);
}
