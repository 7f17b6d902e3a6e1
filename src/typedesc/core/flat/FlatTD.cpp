#include "typedesc/core/flat/FlatTD.h"

#include <cstring>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatRIDoSize.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/FlatTD";
constexpr int32_t kPastEnd = -1;
constexpr int32_t kUnknownCode = -2;

// Reads the parts of one whole descriptor; every read that would leave it
// makes the walk fail.
class PartsWalk {
public:
    explicit PartsWalk(TDIter d) : m_d(d) {}

    bool Ok() const { return m_ok; }
    uint32_t U16(uint32_t off) {
        if (!Has(off, 2))
            return 0;
        return static_cast<uint16_t>(GetAWord(m_d.Ptr() + off));
    }
    int32_t I16(uint32_t off) {
        if (!Has(off, 2))
            return 0;
        return GetAWord(m_d.Ptr() + off);
    }
    uint8_t U8(uint32_t off) { return Has(off, 1) ? m_d.Ptr()[off] : 0; }
    // The offset just after the nested descriptor at off.
    uint32_t After(uint32_t off) {
        TDIter e = FlatTDWhole(m_d.Advance(off));
        if (!e)
            return Fail();
        return off + e.Avail();
    }
    // The offset after count nested descriptors from off.
    uint32_t AfterEach(uint32_t off, uint32_t count) {
        for (uint32_t i = 0; m_ok && i < count; ++i)
            off = After(off);
        return off;
    }
    // The offset after the descriptor at off when a whole one is there, else off.
    uint32_t AfterOptional(uint32_t off) {
        TDIter e = FlatTDWhole(m_d.Advance(off));
        return e ? off + e.Avail() : Check(off);
    }
    // The offset after the Pascal string at off, padded to even.
    uint32_t AfterPadded(uint32_t off) { return Check(off + ((U8(off) + 2u) & ~1u)); }
    // The offset after count Pascal strings from off.
    uint32_t AfterStrings(uint32_t off, uint32_t count) {
        for (uint32_t i = 0; m_ok && i < count; ++i)
            off += 1u + U8(off);
        return Check(off);
    }
    uint32_t Check(uint32_t off) { return off <= m_d.Avail() ? off : Fail(); }
    uint32_t Fail() {
        m_ok = false;
        return 0;
    }

private:
    bool Has(uint32_t off, uint32_t n) {
        if (off > m_d.Avail() || m_d.Avail() - off < n)
            Fail();
        return m_ok;
    }

    TDIter m_d;
    bool m_ok = true;
};

// The user-defined tag kind, whose class name follows from this version on.
constexpr int32_t kUserDefinedTagKind = 5;
constexpr uint32_t kTagClassVersion = 0x08102000;
// A function's header flag for the two time-stamp items after its elements.
constexpr uint8_t kFunctionTimeStampFlag = 0x08;
constexpr uint8_t kPolyVICode = 0xF2;

// The offset after an IVI identity, padded to even: its part of 3 + L bytes
// when the byte L at 6 is greater than the one at 7 as signed bytes; else the
// older part, the class at 6, or at 7 after a zero byte.
uint32_t IVIPartsEnd(PartsWalk& w) {
    auto const b0 = static_cast<int8_t>(w.U8(6));
    auto const b1 = static_cast<int8_t>(w.U8(7));
    if (b0 > b1)
        return w.Check((8u + static_cast<uint32_t>(b0)) & ~1u);
    if (b0 != 0)
        return w.AfterPadded(6);
    return w.Check((9u + w.U8(7)) & ~1u);
}

// What lies between a refnum's kind word and its name, by kind, whether or
// not the factory builds refnums of the kind: nothing, an IVI identity, or
// an identity the sizing table measures (a contained descriptor, one or two
// padded Pascal strings, or the automation, object-reference,
// event-registration and .NET bodies).
enum class RefnumNameAfter { kKindWord, kIVIIdentity, kSizedIdentity };

RefnumNameAfter RefnumNameAfterOf(uint32_t kind) {
    switch (kind) {
        case 15:
            return RefnumNameAfter::kIVIIdentity;
        case 1: case 17: case 18: case 25: case 33:                                 // a contained descriptor
        case 6: case 10: case 11: case 14: case 27:                                 // one Pascal string
        case 20: case 21: case 29: case kIODriverRIDoKind:                          // two Pascal strings
        case 7: case kZBObjRIDoKind: case kEventRegRIDoKind: case kDotNetRIDoKind:  // their own bodies
            return RefnumNameAfter::kSizedIdentity;
        default:
            return RefnumNameAfter::kKindWord;
    }
}

// The offset after a refnum's identity, which starts at 4 with its kind.
uint32_t RefnumPartsEnd(PartsWalk& w, TDIter d, uint32_t version) {
    constexpr uint32_t kAt = 4;
    switch (RefnumNameAfterOf(w.U16(kAt))) {
        case RefnumNameAfter::kKindWord:
            return w.Check(kAt + 2);
        case RefnumNameAfter::kIVIIdentity:
            return IVIPartsEnd(w);
        case RefnumNameAfter::kSizedIdentity:
            break;
    }
    int32_t const size = FlatRIDoSize(d.Ptr() + kAt, d.Avail() - kAt, version);
    return size < 0 ? w.Fail() : w.Check(kAt + static_cast<uint32_t>(size));
}

// The offset after the two time-stamp items of a function, when it has them.
uint32_t TimeStampsEnd(PartsWalk& w, TDIter d, uint32_t off) {
    if (!(FlatTDFlags(d) & kFunctionTimeStampFlag))
        return off;
    for (int i = 0; i < 2 && w.Ok(); ++i) {
        TDIter item = FlatTDWhole(d.Advance(off));
        if (item && FlatTDCode(item) == kPolyVICode)
            off += item.Avail();
    }
    return off;
}

// The offset after the parts of the whole descriptor d, or -1.
int32_t PartsEnd(TDIter d, uint32_t version) {
    PartsWalk w(d);
    uint32_t end = 0;
    uint8_t const code = FlatTDCode(d);
    switch (code) {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
        case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
        case 0x20: case 0x21: case 0x34: case 0x35: case 0x53: case 0x80:
            end = 4;
            break;
        case 0x15: case 0x16: case 0x17: {  // enumerations: count, items, pad to even
            int32_t const n = w.I16(4);
            end = n < 0 ? w.Fail() : w.AfterStrings(6, static_cast<uint32_t>(n));
            end += end & 1;
            break;
        }
        case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: {  // units
            int32_t const n = w.I16(4);
            end = n < 0 ? w.Fail() : w.Check(6 + 4 * static_cast<uint32_t>(n));
            break;
        }
        case 0x30: case 0x32: case 0x33: case 0x3F: case 0x60:
            end = 8;
            break;
        case 0x31:
            end = 6;
            break;
        case 0x37:  // size word, tag kind, the class name of user-defined tags
            end = w.I16(8) == kUserDefinedTagKind && (version == 0 || version >= kTagClassVersion)
                      ? w.AfterPadded(10)
                      : 10;
            break;
        case 0x63:
            end = 10;
            break;
        case 0x40: case 0x41: case 0x4F: {  // arrays: dimensions, then the element
            int32_t const n = w.I16(4);
            end = n < 0 ? w.Fail() : w.AfterOptional(6 + 4 * static_cast<uint32_t>(n));
            break;
        }
        case 0x50: case 0x52:
            end = w.AfterEach(6, w.U16(4));
            break;
        case 0x54:
            end = w.After(6);
            break;
        case 0x61: case 0x62: case 0x83:
            end = w.AfterOptional(4);
            break;
        case 0x64:
            end = w.AfterOptional(6);
            break;
        case 0x70:
            end = RefnumPartsEnd(w, d, version);
            break;
        case 0x84: {
            int32_t const kind = w.I16(4);
            end = kind >= 1 && kind <= 3 ? 6 : w.Fail();
            break;
        }
        case kFunctionCode: {  // count, flags, connector entries, elements
            int32_t const n = w.I16(4);
            end = n < 0 ? w.Fail() : w.AfterEach(8 + 2 * static_cast<uint32_t>(n), static_cast<uint32_t>(n));
            end = TimeStampsEnd(w, d, end);
            break;
        }
        case kPolyVICode:
            end = 8;
            break;
        case kTypedefWrapperCode:
            end = w.After(8 + ((w.U8(8) + 2u) & ~1u));
            break;
        default:
            return kUnknownCode;
    }
    end = w.Check(end);
    return w.Ok() ? static_cast<int32_t>(end) : kPastEnd;
}

void ReportBeyondEnd(int line) {
    DebugStream(kModule, line, _rcsid_, kDWarnInternal) << "TD name can't be located beyond the end of the TDIter!";
}

}  // namespace

TDIter FlatTDWhole(TDIter it) {
    if (!it || it.Avail() < kFlatTDHeaderSize)
        return TDIter();
    uint32_t const size = FlatTDSize(it);
    if (size < kFlatTDHeaderSize || size > it.Avail())
        return TDIter();
    return it.Limit(size);
}

TDIter SkipTypedefWrappers(TDIter it) {
    TDIter d = FlatTDWhole(it);
    while (d && FlatTDCode(d) == kTypedefWrapperCode) {
        if (d.Avail() < 9)
            return TDIter();
        d = FlatTDWhole(d.Advance(8 + ((d.Ptr()[8] + 2u) & ~1u)));
    }
    return d;
}

uint8_t* FlatTDEndPtr(TDIter it) {
    TDIter d = FlatTDWhole(it);
    return d ? d.Ptr() + d.Avail() : nullptr;
}

int32_t FlatTDPartsEnd(TDIter it, uint32_t version) {
    TDIter d = FlatTDWhole(it);
    return d ? PartsEnd(d, version) : kPastEnd;
}

FlatRefnumIdentity FlatRefnumIdentityClass(int32_t kind) {
    switch (kind) {
        case 0: case 2: case 3: case 4: case 5: case 9: case 13: case 16: case 19: case 31: case 32: case 34:
            return FlatRefnumIdentity::kBasic;
        case 1: case 17: case 18: case 25: case 33:
            return FlatRefnumIdentity::kContainer;
        case 11: case 14: case 27:
            return FlatRefnumIdentity::kIO;
        case 20: case 21: case 29:
            return FlatRefnumIdentity::kUserDefined;
        case 7: case 8: case 15: case 23: case 24:
            return FlatRefnumIdentity::kOpaque;
        default:
            return FlatRefnumIdentity::kInvalid;
    }
}

bool IsFactoryRefnumKind(int32_t kind) {
    return kind >= 0 && kind <= kLastFactoryRefnumKind && kind != kValueReferenceKind &&
           FlatRefnumIdentityClass(kind) != FlatRefnumIdentity::kInvalid;
}

uint32_t FlatTDContainedTypeOffset(TDIter d) {
    constexpr uint32_t kKindAt = 4;
    return d.Avail() < kKindAt ? kKindAt + 2 : kKindAt + FlatRIDoContainedOffset(d.Ptr() + kKindAt, d.Avail() - kKindAt);
}

uint8_t* FlatTDNamePtr(TDIter it, uint32_t version) {
    TDIter d = FlatTDWhole(it);
    if (!d || !(FlatTDFlags(d) & kFlatFlagName))
        return nullptr;
    int32_t const off = FlatTDPartsEnd(d, version);
    if (off == kUnknownCode) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "unknown type";
        return nullptr;
    }
    uint32_t const start = static_cast<uint32_t>(off);
    if (off < 0 || start >= d.Avail()) {
        ReportBeyondEnd(__LINE__);
        return nullptr;
    }
    uint8_t* name = d.Ptr() + start;
    if (name[0] == 0)
        return nullptr;
    if (1u + name[0] > d.Avail() - start) {
        ReportBeyondEnd(__LINE__);
        return nullptr;
    }
    return name;
}

void FlatTDSetName(TDIter* it, ConstPStr name) {
    if (!it || !*it || it->Avail() < kFlatTDHeaderSize)
        return;
    uint8_t* const p = it->Ptr();
    uint32_t const size = FlatTDSize(*it);
    if (size < kFlatTDHeaderSize || size > it->Avail())
        return;
    uint32_t padded = name && name[0] ? PStrPaddedSize(name) : 0;
    if (!padded)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "No name";
    uint8_t* at = FlatTDNamePtr(*it, 0);
    if (!at)
        at = p + size;
    uint32_t const newSize = static_cast<uint32_t>(at - p) + padded;
    if (newSize > it->Avail() || newSize > kFlatTDMaxSize) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "No room for the TD name";
        return;
    }
    SetAWord(p, static_cast<int32_t>(newSize));
    if (padded) {
        PStrCpyPadToEven(at, name);
        p[2] |= kFlatFlagName;
    } else {
        p[2] &= static_cast<uint8_t>(~kFlatFlagName);
    }
}

uint8_t* PStrCpyPadToEven(uint8_t* dst, ConstPStr src) {
    uint32_t n = 1u + src[0];
    std::memcpy(dst, src, n);
    if (n & 1)
        dst[n++] = 0;
    return dst + n;
}
