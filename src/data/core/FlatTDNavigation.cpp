/*
 * Answers questions about flat type descriptors, and patches a few of their bytes, through
 * iterators that pair a pointer with the number of bytes left. Queries typically step behind
 * typedef wrappers or cut the iterator to one whole descriptor, then branch on the type code. The
 * tree functions call themselves for the children that EachChild hands to a callback, which
 * returns false to end the round early. Failure comes back as a null iterator, 0 or -1, in some
 * cases with a debug report. The one writable static is the void descriptor that the strict-type
 * queries fall back on.
 */
#include "data/core/FlatTDNavigation.h"

#include "data/core/DataSources.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTDChildren.h"
#include "typedesc/measure/TDMeasureFlavor.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint8_t kClusterCode = 0x50;
constexpr uint8_t kRepeatedBlockCode = 0x64;
using flattd::kRefnumCode;
constexpr int32_t kLastRefnumKind = 34;
constexpr int32_t kDataLogKind = 1;
constexpr int32_t kAutomationKind = 7;
using flattd::kObjectRefKind;
using flattd::kObjRefFlagsAt;
using flattd::kObjRefPartsAt;

using flattd::EachChild;
using flattd::EachFrom;
using flattd::HasContainedType;
using flattd::I16;
using flattd::RefnumKind;
using flattd::U16;
using flattd::U8;
using flattd::WholeAt;

// Kind 2000 lies above kLastRefnumKind, so this test accepts a kind that Walk and DefinedType turn
// away.
bool IsUserDefinedKind(int32_t kind) {
    return kind == 20 || kind == 21 || kind == 29 || kind == 2000;
}

// Neither the type code nor the refnum kind is checked here, so the bits carry meaning only when d
// is an object-reference refnum.
uint32_t ObjRefFlags(TDIter d) {
    return U16(d, kObjRefFlagsAt);
}

// The results of HasOldStringLayout and its kin over several children: 1 as
// soon as one gives 1, else -1 when one gave -1, else 0.
template <class Test>
int32_t CombineChildren(TDIter d, uint32_t version, Test test) {
    int32_t result = 0;
    EachChild(d, version, [&](TDIter e) {
        int32_t const r = test(e);
        if (r == 1) {
            result = 1;
            return false;
        }
        // A -1 does not end the round, because a later sibling may still give 1: results 0, -1, 1
        // combine to 1, while 0, -1, 0 combine to -1.
        if (r < 0)
            result = -1;
        return true;
    });
    return result;
}

void Report(_DebugOutputLevel level, int line, char const* text) {
    DebugStream(kDataTypeSource, line, _rcsid_, level) << text;
}

// A complete header: size 4, no flags, code 0. Every fallback shares these bytes, so writing
// through the returned iterator would change what later callers receive.
uint8_t gVoidFlatTD[] = {0x00, 0x04, 0x00, 0x00};

TDIter VoidFlatTD() {
    return TDIter(gVoidFlatTD, sizeof gVoidFlatTD);
}

// The fallback is also taken when the strict flag is set but no whole descriptor lies at the parts
// offset, so callers get a descriptor they can read instead of a null iterator.
TDIter StrictType(TDIter it, char const* refused) {
    TDIter const d = SkipTypedefWrappers(it);
    if (d && (ObjRefFlags(d) & 1)) {
        if (TDIter const t = WholeAt(d, kObjRefPartsAt))
            return t;
    }
    Report(kDWarnInternal, __LINE__, refused);
    return VoidFlatTD();
}

// Bytes of the class-name block at off: a concatenated-string block padded
// to even; 0 when it is not whole.
uint32_t ClassNameBlockSize(TDIter d, uint32_t off) {
    if (off + 4 > d.Avail())
        return 0;
    int32_t const count = GetALong(d.Ptr() + off);
    uint32_t size = 4;
    for (int32_t i = 0; i < count; ++i) {
        // Only the length byte is checked before it is read; a string that runs past the end is
        // caught on the next round or by the final comparison.
        if (off + size >= d.Avail())
            return 0;
        size += 1u + d.Ptr()[off + size];
    }
    // Two strings of 2 and 1 characters take 4 + 3 + 2 = 9 bytes, which pad to 10.
    size = (size + 1) & ~1u;
    return off + size <= d.Avail() ? size : 0;
}

}  // namespace

TDIter SkipMeasureDataWrapper(TDIter it) {
    TDIter const d = SkipTypedefWrappers(it);
    if (d && FlatTDCode(d) == kMeasureDataCode)
        return WholeAt(d, kCarriedClusterAt);
    return d;
}

TDIter NthTDIter(TDIter it, int32_t n) {
    TDIter const d = SkipTypedefWrappers(it);
    if (!d)
        return TDIter();
    int32_t count = 0;
    uint32_t first = 6;
    switch (FlatTDCode(d)) {
        case kClusterCode: count = static_cast<int32_t>(U16(d, 4)); break;
        case 0x52: count = I16(d, 4); break;
        case kRepeatedBlockCode: count = 1; break;
        case kFunctionCode:
            count = I16(d, 4);
            // A function has one 16-bit word per element besides its fixed fields, so 3 elements
            // start at 8 + 6 = 14. A negative count is taken as 0 here to keep the unsigned
            // product from wrapping; the range check below then refuses any n.
            first = 8 + 2 * static_cast<uint32_t>(count < 0 ? 0 : count);
            break;
        default:
            Report(kDAbort, __LINE__, "bad type code");
            return TDIter();
    }
    if (n < 0 || n > count) {
        Report(kDAbort, __LINE__, "index out of range");
        return TDIter();
    }
    // With elements of 4 and 8 bytes in a cluster, n = 0, 1 and 2 give offsets 6, 10 and 18.
    uint32_t off = first;
    if (!EachFrom(d, off, static_cast<uint32_t>(n), [&](TDIter e) {
            off += e.Avail();
            return true;
        }))
        return TDIter();
    return d.Advance(off);
}

uint8_t* NthTDPtr(uint8_t* flat, int32_t n) {
    if (!flat)
        return nullptr;
    // The size word is read through an iterator of header length, then becomes the bound, so the
    // caller must own at least that many bytes at flat.
    TDIter const own(flat, FlatTDSize(TDIter(flat, kFlatTDHeaderSize)));
    return NthTDIter(own, n).Ptr();
}

// Offsets count from the start of it, not from the cluster. Typedef wrappers are not skipped and
// the cluster's element count is not consulted, so n must not exceed that count. A cluster at 20
// with elements of 4 and 8 bytes gives 26 + 12 = 38 for n = 2.
int32_t NthClusterEltOffset(TDIter it, int32_t clusterOffset, int32_t n) {
    if (n < 0 || clusterOffset < 0) {
        Report(kDAbort, __LINE__, "index out of range");
        return -1;
    }
    auto off = static_cast<uint32_t>(clusterOffset) + 6;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t const size = U16(it, off);
        // A size smaller than a header cannot belong to a descriptor, and a size of 0 would leave
        // the offset standing still.
        if (size < kFlatTDHeaderSize)
            return -1;
        off += size;
    }
    return off <= it.Avail() ? static_cast<int32_t>(off) : -1;
}

void SetFlatTDName(TDIter* it, ConstPStr name) {
    FlatTDSetName(it, name);
}

// Only the code byte changes, so the size, flags and body must already suit the new code.
void SetFlatTDTypeCode(TDIter it, uint8_t code) {
    if (it && it.Avail() >= kFlatTDHeaderSize)
        it.Ptr()[3] = code;
}

int32_t SetPadBytesToNULL(TDIter it, uint32_t version) {
    TDIter const d = FlatTDWhole(it);
    if (!d)
        return 0;
    int32_t changed = 0;
    if (FlatTDFlags(d) & kFlatFlagName) {
        int32_t const strStart = FlatTDPartsEnd(d, version);
        uint32_t const tdSize = d.Avail();
        if (strStart >= 0 && static_cast<uint32_t>(strStart) < tdSize) {
            // Counts the length byte as well as the text.
            uint32_t const strSize = 1u + d.Ptr()[strStart];
            // The name must end the descriptor exactly after padding to even. A name at 8 with 2
            // characters has strSize 3 and needs tdSize 12, with its pad at 11; with 3 characters
            // strSize is 4 and there is no pad. A mismatch is only reported, since the pad's place
            // is then uncertain.
            if (((static_cast<uint32_t>(strStart) + strSize + 1) & ~1u) != tdSize) {
                DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarnInternal)
                    << "SetPadBytesToNULL: tdSize = " << tdSize << ", strStart = " << strStart
                    << ", strSize = " << strSize;
            } else if ((strSize & 1) && static_cast<uint32_t>(strStart) + strSize < tdSize &&  // else no pad
                       d.Ptr()[strStart + strSize] != 0) {
                d.Ptr()[strStart + strSize] = 0;
                changed = 1;
            }
        }
    }
    uint8_t const code = FlatTDCode(d);
    // The descriptor's own name has been handled by now; the children of these codes, and of
    // refnums other than kind 1, are left as they are.
    if (code == 0x54 || code == 0x83 || (code == kRefnumCode && RefnumKind(d) != kDataLogKind))
        return changed;
    EachChild(d, version, [&](TDIter e) {
        // Results are merged and the callback returns true throughout, so one repair does not keep
        // later siblings from being visited.
        changed |= SetPadBytesToNULL(e, version);
        return true;
    });
    return changed;
}

namespace {

bool HasFlavor(TDIter it, bool (*test)(int32_t)) {
    return test(GetMDTFlavor(it));
}

}  // namespace

bool IsAnalogWaveformFlatTD(TDIter it) {
    return HasFlavor(it, IsAnalogWaveformFlavor);
}
bool IsTimestampFlatTD(TDIter it) {
    return GetMDTFlavor(it) == kTimestampFlavor;
}
bool IsDigitalTableFlatTD(TDIter it) {
    return GetMDTFlavor(it) == kDigitalTableFlavor;
}
bool IsDigitalWaveformFlatTD(TDIter it) {
    return GetMDTFlavor(it) == kDigitalWaveformFlavor;
}
bool IsDigitalFlatTD(TDIter it) {
    return IsDigitalTableFlatTD(it) || IsDigitalWaveformFlatTD(it);
}
bool IsRapidelDynamicFlatTD(TDIter it) {
    return GetMDTFlavor(it) == kDynamicDataFlavor;
}
// Timestamps and dynamic data have tests of their own and are not asked about here.
bool IsWaveformFlatTD(TDIter it) {
    return IsAnalogWaveformFlatTD(it) || IsDigitalFlatTD(it);
}

bool IsUserDefinedRefnumFlatTD(TDIter it) {
    TDIter const d = SkipTypedefWrappers(it);
    return d && FlatTDCode(d) == kRefnumCode && IsUserDefinedKind(RefnumKind(d));
}

bool IsStrictZBObjRefnumFlat(TDIter it) {
    return (ObjRefFlags(SkipTypedefWrappers(it)) & 1) != 0;
}

bool HasZBObjClassNameFlat(TDIter it) {
    return (ObjRefFlags(SkipTypedefWrappers(it)) & 2) != 0;
}

TDIter ZBObjStrictType(TDIter it) {
    return StrictType(it, "Cannot call ZBObjStrictType on a non-strict refnum");
}

// Gives the same result as ZBObjStrictType; only the text of the report differs.
TDIter ZBObjVIRefCPTM(TDIter it) {
    return StrictType(it, "Cannot call ZBObjVIRefCPTM on a non-strict refnum");
}

namespace {

// The offset of the class-name block: after the strict type when there is one.
uint32_t ClassNameOffset(TDIter d) {
    uint32_t off = kObjRefPartsAt;
    if (ObjRefFlags(d) & 1) {
        TDIter const t = WholeAt(d, off);
        // A strict type that is not whole moves the offset to the end of the descriptor, where
        // ClassNameBlockSize finds no room and gives 0. A whole one of 12 bytes puts the class
        // name 12 bytes after the parts offset.
        off = t ? off + t.Avail() : d.Avail();
    }
    return off;
}

}  // namespace

TDIter ZBObjClassName(TDIter it) {
    TDIter const d = SkipTypedefWrappers(it);
    // The block itself is not measured here, and the iterator runs on beyond it to whatever
    // follows in the refnum.
    if (d && (ObjRefFlags(d) & 2))
        return d.Advance(ClassNameOffset(d));
    Report(kDWarnInternal, __LINE__, "Cannot call ZBObjClassName on a non-external refnum");
    return TDIter();
}

TDIter ZBObjRefnumPartEnd(TDIter it) {
    TDIter const d = SkipTypedefWrappers(it);
    if (!d)
        return TDIter();
    uint32_t off = ClassNameOffset(d);
    // Adds nothing for a block that is not whole, so the end then coincides with the block's
    // start.
    if (ObjRefFlags(d) & 2)
        off += ClassNameBlockSize(d, off);
    return d.Advance(off);
}

namespace {

constexpr int32_t kLastObjClass = 123;
constexpr int32_t kFirstExtObjClass = 0x4000;
constexpr int32_t kLastExtObjClass = 0x4079;

// The visitor sees a descriptor before its refnum kind or object class is judged, so it must cope
// with unsupported ones itself.
int32_t Walk(TDIter d, FlatTDVisitor visitor, int32_t arg, void* context, uint32_t version) {
    int32_t const result = visitor(d, arg, arg, context, version);
    // With a null context the walk ends at the root, whose result is returned without visiting
    // children.
    if (result == 0 || !context)
        return result;
    uint8_t const code = FlatTDCode(d);
    if (code == 0x4F)
        return result;
    if (code == kRefnumCode) {
        int32_t const kind = RefnumKind(d);
        if (kind > kLastRefnumKind) {
            Report(kDWarn, __LINE__, "Unsupported refnum kind.");
            return 0;
        }
        if (kind == kObjectRefKind) {
            int32_t const cls = I16(d, 6);
            // Two ranges pass: up to 123, and 0x4000 to 0x4079. Thus 124 and 0x407A are refused,
            // and the 0 returned ends the whole walk.
            if (cls > kLastObjClass && (cls < kFirstExtObjClass || cls > kLastExtObjClass)) {
                Report(kDWarn, __LINE__, "Not valid obj type.");
                return 0;
            }
        }
    }
    int32_t last = result;
    EachChild(d, version, [&](TDIter e) {
        // A 0 from any depth stops the siblings at each level on the way up, which is how one
        // visitor call ends the entire walk.
        last = Walk(e, visitor, arg, context, version);
        return last != 0;
    });
    return last;
}

}  // namespace

int32_t WalkFlatTD(TDIter it, FlatTDVisitor visitor, int32_t arg, void* context, uint32_t version) {
    TDIter const d = FlatTDWhole(it);
    if (!d || !visitor)
        return 0;
    return Walk(d, visitor, arg, context, version ? version : kFlatTDCurrentVersion);
}

int32_t DefinedType(TDIter it) {
    TDIter const d = FlatTDWhole(it);
    if (!d)
        return 0;
    uint8_t const code = FlatTDCode(d);
    // Starts from 1, so a descriptor without children counts as defined, and stops at the first
    // child that is not.
    auto const allChildren = [&]() {
        int32_t all = 1;
        EachChild(d, kFlatTDCurrentVersion, [&](TDIter e) {
            all = DefinedType(e);
            return all != 0;
        });
        return all;
    };
    switch (code) {
        case 0x00:
            return 0;
        case 0x21: case 0x30: case 0x31: case 0x32: case 0x33: case 0x37: case 0x3F:
        case 0x53: case 0x54: case 0x60: case 0x61: case 0x62: case 0x63: case 0xF2:
            return 1;
        case kClusterCode: case 0x52: {
            // An empty cluster holds no data and is undefined, although allChildren alone would
            // give 1 for it.
            int32_t const n = code == 0x52 ? I16(d, 4) : static_cast<int32_t>(U16(d, 4));
            return n < 1 ? 0 : allChildren();
        }
        case 0x40: case 0x4F: case kTypedefWrapperCode:
            return allChildren();
        case kRepeatedBlockCode:
            return U16(d, 4) == 0 ? 0 : allChildren();
        case kFunctionCode:
            return allChildren();
        case kRefnumCode: {
            int32_t const kind = RefnumKind(d);
            if (kind > kLastRefnumKind)
                return 0;
            // Refnum kinds that contain a type are only as defined as that type; the others stand
            // on their own.
            return HasContainedType(kind) ? allChildren() : 1;
        }
        case 0x84:
            if (I16(d, 4) == 1)
                return 1;
            Report(kDWarn, __LINE__, "bad type to DefinedType");
            return 0;
        default:
            // These codes pass silently, whereas 0x1F, for example, is reported and refused.
            if (code >= 0x01 && code <= 0x1E)
                return 1;
            Report(kDWarn, __LINE__, "bad type to DefinedType");
            return 0;
    }
}

namespace {

// Whether a name at off fits exactly into the rest of the descriptor.
bool NameFitsAt(TDIter d, uint32_t off) {
    // Length byte and text are rounded up to even, so lengths 2 and 3 both take 4 bytes and fit at
    // offset 8 of a 12-byte descriptor.
    return off < d.Avail() && off + ((d.Ptr()[off] + 2u) & ~1u) == d.Avail();
}

int32_t StringLayout(TDIter d) {
    uint32_t const size = d.Avail();
    if (!(FlatTDFlags(d) & kFlatFlagName)) {
        if (size == 4)
            return 1;
        if (size == 8)
            return 0;
        Report(kDWarn, __LINE__, "bad td");
        return -1;
    }
    // Nothing marks which layout was used, so the name is tried at both places. In 12 bytes, a
    // length of 6 at offset 4 and a length of 2 at offset 8 would both end exactly at 12, and the
    // answer is then -1.
    bool const old = NameFitsAt(d, 4);
    bool const current = NameFitsAt(d, 8);
    if (old && current)
        return size <= 9 ? 1 : -1;
    if (old || current)
        return old ? 1 : 0;
    Report(kDWarn, __LINE__, "bad td w. nm");
    return -1;
}

}  // namespace

int32_t HasOldStringLayout(TDIter it) {
    TDIter const d = FlatTDWhole(it);
    if (!d)
        return 0;
    switch (FlatTDCode(d)) {
        case 0x30: case 0x32: case 0x33: case 0x37:
            return StringLayout(d);
        case 0x40: case kClusterCode: case 0x52: case kFunctionCode: case 0x61: case 0x62:
            return CombineChildren(d, kFlatTDCurrentVersion, HasOldStringLayout);
        case kRefnumCode:
            return RefnumKind(d) == kDataLogKind ? CombineChildren(d, kFlatTDCurrentVersion, HasOldStringLayout) : 0;
        // Typedef wrappers end up here too, so strings behind them are not examined, unlike in
        // HasAutoRefnumClassOfOtherLength, which enters them.
        default:
            return 0;
    }
}

int32_t HasAutoRefnumClassOfOtherLength(TDIter it, int32_t unused) {
    TDIter const d = FlatTDWhole(it);
    if (!d)
        return 0;
    auto const recurse = [unused](TDIter e) { return HasAutoRefnumClassOfOtherLength(e, unused); };
    switch (FlatTDCode(d)) {
        case 0x40: case 0x4F: case kClusterCode: case 0x52: case 0x61: case 0x62: case 0x83: case kFunctionCode:
        case kTypedefWrapperCode:
            return CombineChildren(d, kFlatTDCurrentVersion, recurse);
        case kRefnumCode: {
            int32_t const kind = RefnumKind(d);
            if (kind == kAutomationKind) {
                // Byte 7 decides first: below 16 the class length is not judged at all. With 16
                // there, a length of 50 in byte 6 gives 1 and a length of 49 gives 0.
                if (U8(d, 7) < 16)
                    return 0;
                uint8_t const classLen = U8(d, 6);
                return classLen != 49 && classLen != 69 ? 1 : 0;
            }
            return kind == kDataLogKind ? CombineChildren(d, kFlatTDCurrentVersion, recurse) : 0;
        }
        default:
            return 0;
    }
}
