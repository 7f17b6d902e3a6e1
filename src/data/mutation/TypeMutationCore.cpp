/*
 * Rewrites a flat descriptor tree between an older version's layout and the current one, in either
 * direction, inside the caller's buffer. TypeMutationCoreBefore80 sets up a Mutator, whose Run
 * checks one descriptor, lets Rules pick the change for its code and then corrects its size word;
 * container rules call Nested, which runs the same steps on a child. The same code either measures
 * or applies, and both modes must reach the same size change. Callers measure first, provide room
 * for the peak, then apply. The IVI refnum conversion is a separate routine that the Mutator also
 * calls.
 */
#include "data/mutation/TypeMutationCore.h"

#include <algorithm>
#include <cstring>

#include "data/core/FlatTDNavigation.h"
#include "data/mutation/IVIIdentityForm.h"
#include "data/mutation/VersionPredicates.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatRIDoSize.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/typemutation";
constexpr MgErr kBadForm = mCorruptErr;
constexpr uint32_t kMaxSizeWord = 0xFFFF;
constexpr uint32_t kSaturateAbove = 65534;
constexpr uint8_t kNameFlag = 0x40;
constexpr uint8_t kWrapperKeptFlags = 0x80 | 0x20 | 0x10;
constexpr uint8_t kUDShortFlag = 0x01;
constexpr int32_t kFirstBadRefnumKind = 35;
constexpr int32_t kVIClassId = 2;
constexpr uint32_t kFirstNewZBObjVersion = 0x08002127;
// Functions of these versions end in 4 bytes more.
constexpr uint32_t kFirstTailedFunctionVersion = 0x06102005;
constexpr uint32_t kLastTailedFunctionVersion = 0x06102007;
constexpr uint32_t kFunctionTailSize = 4;

// What a rewrite did to the size: delta is the net change and peak the highest value delta reached
// on the way. Inserting 4 bytes and then removing 2 gives delta 2 and peak 4, and an in-place
// rewrite needs room for the 4.
struct Results {
    bool changed = false;
    int32_t delta = 0;
    int32_t peak = 0;
};

// One descriptor being rewritten: where it starts, its size word as found
// and what the rules did to it so far.
struct Desc {
    uint32_t at;
    uint32_t size;
    Results r;
    // Set by rules that store the size word themselves, so that Run does not write it a second
    // time.
    bool sizeWritten = false;
};

// No value passes both as stored and byte-swapped: the accepted kinds all fit in the low byte, so
// swapping one gives at least 0x0100. TagRules relies on this to tell the byte order.
bool IsKnownTagKind(uint32_t kind) {
    return kind == 1 || kind == 2 || (kind >= 11 && kind <= 17);
}

class Mutator {
public:
    Mutator(uint8_t* base, uint32_t used, uint32_t room, bool toPrevious, bool apply, uint32_t version)
        : m_p(base), m_used(used), m_room(room), m_toPrevious(toPrevious), m_apply(apply), m_version(version) {}

    uint32_t Used() const { return m_used; }

    // Rewrites the descriptor at at; within a parent that ends at bound.
    MgErr Run(uint32_t at, uint32_t bound, uint32_t depth, bool saturate, Results* out) {
        // Four bytes are the least a descriptor can have: the size word, the flags at 2 and the
        // code at 3. The depth limit bounds the recursion on nested input.
        if (depth > kMaxNestingDepth || bound > m_used || at > bound || bound - at < 4)
            return Insane();
        Desc d{at, U16(at), {}};
        if (d.size < 4 || d.size > bound - at)
            return Insane();
        if (MgErr err = Rules(d, depth))
            return err;
        // The size word is corrected last, after nested descriptors have added their growth to
        // delta. Measuring leaves the buffer untouched.
        if (d.r.delta != 0 && m_apply && !d.sizeWritten) {
            int64_t const grown = static_cast<int64_t>(d.size) + d.r.delta;
            uint32_t size = static_cast<uint32_t>(grown);
            // Only the outermost descriptor can be run with saturate, since Nested passes false. A
            // grown size of 70000 is then stored as 0xFFFF, where without saturate it is an error.
            if (saturate && grown > kSaturateAbove)
                size = kMaxSizeWord;
            if (grown < 4 || size > kMaxSizeWord)
                return Insane();
            SetAWord(m_p + at, static_cast<int32_t>(size));
        }
        *out = d.r;
        return mgNoErr;
    }

private:
    // Reads past the used bytes give 0, which Run rejects as a size below 4.
    uint32_t U16(uint32_t at) const { return at + 2 <= m_used ? static_cast<uint16_t>(GetAWord(m_p + at)) : 0; }
    uint8_t Code(Desc const& d) const { return m_p[d.at + 3]; }
    // The end of the descriptor as it stands now in the buffer.
    uint32_t End(Desc const& d) const { return m_apply ? Rewritten(d) : d.at + d.size; }
    // Its end in the form rewritten so far, the same whether applying or not.
    uint32_t Rewritten(Desc const& d) const { return d.at + d.size + static_cast<uint32_t>(d.r.delta); }

    MgErr Insane() const {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Insane type descriptor in TypeMutationCoreBefore80";
        return mgArgErr;
    }

    // n may be negative. The peak is only ever raised, so a later removal does not hide the room
    // an earlier insertion needed.
    void Grew(Desc& d, int32_t n) {
        d.r.changed = true;
        d.r.delta += n;
        d.r.peak = std::max(d.r.peak, d.r.delta);
    }

    // Opens n zero bytes at pos (when applying). pos lies within d as
    // rewritten so far: past it the bytes are the next descriptor's.
    MgErr Insert(Desc& d, uint32_t pos, uint32_t n) {
        if (pos > Rewritten(d))
            return Insane();
        if (m_apply) {
            // The room is fixed by the caller. When no limit was given it equals the used bytes,
            // so an applying call that grows fails here.
            if (pos > m_used || m_room - m_used < n)
                return Insane();
            std::memmove(m_p + pos + n, m_p + pos, m_used - pos);
            ClearMem(m_p + pos, n);
            m_used += n;
        }
        Grew(d, static_cast<int32_t>(n));
        return mgNoErr;
    }

    MgErr Remove(Desc& d, uint32_t pos, uint32_t n) {
        // The removed range has to end within this descriptor, or bytes of the next one would be
        // pulled into it.
        if (pos > Rewritten(d) || Rewritten(d) - pos < n)
            return Insane();
        if (m_apply) {
            std::memmove(m_p + pos, m_p + pos + n, m_used - pos - n);
            m_used -= n;
        }
        Grew(d, -static_cast<int32_t>(n));
        return mgNoErr;
    }

    void SetCode(Desc& d, uint8_t code) {
        d.r.changed = true;
        if (m_apply)
            m_p[d.at + 3] = code;
    }

    // Rewrites the nested descriptor at pos; its growth adds to d's.
    MgErr Nested(Desc& d, uint32_t pos, uint32_t depth, uint32_t* after) {
        Results child;
        // The child's size is taken before Run, which may overwrite it. The next sibling starts
        // after that size plus, when applying, the child's growth: a child at 6 of 8 bytes that
        // grows by 4 puts the next one at 18, or at 14 when only measuring.
        uint32_t const before = U16(pos);
        if (MgErr err = Run(pos, End(d), depth + 1, false, &child))
            return err;
        d.r.changed |= child.changed;
        // The child's peak comes on top of the growth its earlier siblings have already caused, so
        // this has to precede the update of delta.
        d.r.peak = std::max(d.r.peak, d.r.delta + child.peak);
        d.r.delta += child.delta;
        if (after)
            *after = pos + before + static_cast<uint32_t>(m_apply ? child.delta : 0);
        return mgNoErr;
    }

    MgErr NestedEach(Desc& d, uint32_t pos, uint32_t count, uint32_t depth) {
        for (uint32_t i = 0; i < count; ++i)
            if (MgErr err = Nested(d, pos, depth, &pos))
                return err;
        return mgNoErr;
    }

    // The descriptor at pos within d, after typedef wrappers, has that code.
    bool HasCodeAfterWrappers(Desc const& d, uint32_t pos, uint8_t code) const {
        // Checked first because the subtraction below is unsigned and would wrap for a position
        // past the end.
        if (pos > End(d))
            return false;
        TDIter const inner = SkipTypedefWrappers(TDIter(m_p + pos, End(d) - pos));
        return inner && FlatTDCode(inner) == code;
    }

    MgErr Rules(Desc& d, uint32_t depth);
    MgErr StringRule(Desc& d);
    MgErr TagRules(Desc& d);
    MgErr ArrayRule(Desc& d, uint32_t depth);
    MgErr FunctionRule(Desc& d, uint32_t depth);
    MgErr WrapperRule(Desc& d, uint32_t depth);
    MgErr RefnumRules(Desc& d, uint32_t depth);
    MgErr ZBObjRule(Desc& d, uint32_t depth);
    MgErr IVIRule(Desc& d);

    uint8_t* m_p;
    uint32_t m_used;
    uint32_t m_room;
    bool m_toPrevious;
    bool m_apply;
    uint32_t m_version;
};

// Up to this version the form lacks the 4-byte field at offset 4. Reading adds it with the value
// -1, and writing removes it whatever it held. A bare 4-byte descriptor therefore becomes 8 bytes,
// and anything that followed the header moves up by 4.
MgErr Mutator::StringRule(Desc& d) {
    constexpr uint32_t kDimAt = 4;
    if (!IsVersionAtMost4502004(static_cast<int32_t>(m_version)))
        return mgNoErr;
    if (!m_toPrevious) {
        if (MgErr err = Insert(d, d.at + kDimAt, 4))
            return err;
        if (m_apply)
            SetALong(m_p + d.at + kDimAt, -1);
        return mgNoErr;
    }
    return Remove(d, d.at + kDimAt, 4);
}

// The oldest versions have no kind word at 8: reading inserts one with the value 1 and writing
// removes it. Some later versions may hold the word byte-swapped, which is corrected on reading
// only, with no change in size.
MgErr Mutator::TagRules(Desc& d) {
    constexpr uint32_t kKindAt = 8;
    auto const version = static_cast<int32_t>(m_version);
    if (IsVersionAtMost6006011(version)) {
        if (m_toPrevious)
            return Remove(d, d.at + kKindAt, 2);
        if (MgErr err = Insert(d, d.at + kKindAt, 2))
            return err;
        if (m_apply)
            SetAWord(m_p + d.at + kKindAt, 1);
        return mgNoErr;
    }
    if (m_toPrevious || !IsVersionAtMost7006053OrEarly71Or80(version) || d.at + kKindAt + 2 > End(d))
        return mgNoErr;
    uint8_t* const kind = m_p + d.at + kKindAt;
    uint32_t const stored = static_cast<uint16_t>(GetAWord(kind));
    uint32_t const swapped = ((stored & 0xFF) << 8) | (stored >> 8);
    // Swapped only when the stored value is unknown and the swapped one is known: 0x0B00 becomes
    // 11, while 11 stays and a value unknown both ways is left alone.
    if (!IsKnownTagKind(stored) && IsKnownTagKind(swapped)) {
        d.r.changed = true;
        if (m_apply)
            SwapBW(kind);
    }
    return mgNoErr;
}

// The dimension count is at 4, one 4-byte word per dimension follows from 6, and then comes the
// element descriptor: with two dimensions it starts at 14. A count with its top bit set is
// rejected, which also keeps the product below from overflowing.
MgErr Mutator::ArrayRule(Desc& d, uint32_t depth) {
    uint32_t const dims = U16(d.at + 4);
    uint32_t const first = d.at + 6;
    if (static_cast<int16_t>(dims) < 0 || first + 4 * dims > End(d))
        return Insane();
    if (IsVersionAtMost4502007(static_cast<int32_t>(m_version))) {
        d.r.changed = true;
        for (uint32_t i = 0; m_apply && i < dims; ++i) {
            uint8_t* const word = m_p + first + 4 * i;
            // Reading sets the top bit of each dimension, so 0x0000000A becomes 0x8000000A.
            // Writing stores -1 instead, so the dimension's own value does not survive a round
            // trip.
            SetALong(word, m_toPrevious ? -1 : static_cast<int32_t>(static_cast<uint32_t>(GetALong(word)) | 0x80000000u));
        }
    }
    return Nested(d, first + 4 * dims, depth, nullptr);
}

// The parameter count is at 4, a 2-byte flags word per parameter follows from 8, and then come the
// parameter descriptors: with three parameters the flags are at 8, 10 and 12 and the first
// descriptor at 14.
MgErr Mutator::FunctionRule(Desc& d, uint32_t depth) {
    uint32_t const count = U16(d.at + 4);
    uint32_t const flagsAt = d.at + 8;
    if (static_cast<int16_t>(count) < 0 || flagsAt + 2 * count > End(d))
        return Insane();
    if (m_version >= kFirstTailedFunctionVersion && m_version <= kLastTailedFunctionVersion) {
        if (m_toPrevious) {
            if (MgErr err = Insert(d, End(d), kFunctionTailSize))
                return err;
        } else {
            // The tail has to lie wholly behind the flags words, so that cutting it cannot take
            // any of them. It goes before the parameters are visited, so that when applying their
            // bound no longer includes it.
            if (End(d) - (flagsAt + 2 * count) < kFunctionTailSize)
                return Insane();
            if (MgErr err = Remove(d, End(d) - kFunctionTailSize, kFunctionTailSize))
                return err;
        }
    } else if (m_toPrevious && IsVersionAtMost6004022(static_cast<int32_t>(m_version))) {
        d.r.changed = true;
        for (uint32_t i = 0; m_apply && i < count; ++i) {
            uint8_t* const word = m_p + flagsAt + 2 * i;
            SetAWord(word, static_cast<int32_t>(static_cast<uint16_t>(GetAWord(word)) & ~0x60E0u));
        }
    }
    return NestedEach(d, flagsAt + 2 * count, count, depth);
}

// Converts the wrapped descriptor and, when writing for versions without wrappers, puts it in the
// wrapper's place. The wrapper's name is a length byte plus text at 8, padded to an even count:
// length 5 takes 6 bytes, so the wrapped descriptor starts at 14.
MgErr Mutator::WrapperRule(Desc& d, uint32_t depth) {
    constexpr uint32_t kNameAt = 8;
    if (d.at + kNameAt >= End(d))
        return Insane();
    uint32_t const nameBytes = (m_p[d.at + kNameAt] + 2u) & ~1u;
    uint32_t const inner = d.at + kNameAt + nameBytes;
    // Whether the name moves is decided on the wrapped descriptor as found,
    // so that measuring and applying agree whatever its own rules change.
    bool const movesName = m_p[d.at + kNameAt] != 0 && inner + 3 < End(d) && !(m_p[inner + 2] & kNameFlag);
    if (MgErr err = Nested(d, inner, depth, nullptr))
        return err;
    if (!m_toPrevious || !IsVersionAtMost6102000(static_cast<int32_t>(m_version)))
        return mgNoErr;
    // The wrapped descriptor takes the wrapper's place, and its name when it has none.
    uint32_t const innerSize = U16(inner);
    uint8_t const wrapperFlags = m_p[d.at + 2];
    uint32_t const grown = innerSize + (movesName ? nameBytes : 0);
    if (grown > kMaxSizeWord)
        return Insane();
    // The nested growth is already in delta, so this is only the further change from unwrapping. A
    // wrapper of 34 bytes with a 6-byte name around 20 bytes becomes 26, a change of -8. The
    // wrapped descriptor lies at least 8 bytes inside, so this step always shrinks and peak needs
    // no update.
    int32_t const change = static_cast<int32_t>(grown) - static_cast<int32_t>(End(d) - d.at);
    if (!m_apply) {
        d.r.changed = true;
        d.r.delta += change;
        return mgNoErr;
    }
    // The name is saved first because the wrapped descriptor is about to be moved over it. The
    // largest padded name, for a length byte of 255, is exactly 256 bytes.
    uint8_t name[256];
    MoveBlock(m_p + d.at + kNameAt, name, nameBytes);
    uint32_t const wrapperEnd = End(d);
    std::memmove(m_p + d.at, m_p + inner, innerSize);
    uint32_t const newEnd = d.at + grown;
    if (movesName)
        MoveBlock(name, m_p + d.at + innerSize, nameBytes);
    // Closes the gap by moving down whatever follows the wrapper. The name was written below the
    // wrapper's old end, so it has not touched those bytes.
    std::memmove(m_p + newEnd, m_p + wrapperEnd, m_used - wrapperEnd);
    m_used -= wrapperEnd - newEnd;
    SetAWord(m_p + d.at, static_cast<int32_t>(grown));
    // The three kept flags come from the wrapper and replace the wrapped descriptor's own, while
    // its other flags stay. Wrapper flags 0x20 over inner flags 0x11 with a moved name give 0x61.
    m_p[d.at + 2] = static_cast<uint8_t>((m_p[d.at + 2] & ~kWrapperKeptFlags) | (wrapperFlags & kWrapperKeptFlags) |
                                         (movesName ? kNameFlag : 0));
    d.r.changed = true;
    d.r.delta += change;
    d.sizeWritten = true;
    return mgNoErr;
}

// Finds the strict type, if there is one, and converts it as a nested descriptor. It follows the
// flags word at 10 in the current layout and sits at 8 in the old one. It is visited only for VI
// references whose type is a function; other references keep their type bytes as they are.
MgErr Mutator::ZBObjRule(Desc& d, uint32_t depth) {
    constexpr uint32_t kClassAt = 6;
    constexpr uint32_t kOldTypeAt = 8;
    constexpr uint32_t kStrictAt = 10;
    if (d.at + kOldTypeAt > End(d))
        return Insane();
    int32_t const classId = GetAWord(m_p + d.at + kClassAt);
    // Read, the layout is the version's; written, it is the one the bytes
    // were made in: a flat descriptor where the current layout has its
    // flags word (at most 3).
    bool const oldLayout = m_toPrevious ? m_version < kFirstNewZBObjVersion && U16(d.at + kOldTypeAt) >= 4
                                        : m_version < kFirstNewZBObjVersion;
    uint32_t typeAt = 0;
    if (!oldLayout) {
        TDServices const& services = GetTDServices();
        // Without an installed class test, only the VI class itself counts, not classes derived
        // from it.
        bool const isVI = classId == kVIClassId ||
                          (services.zbObjClassIsA &&
                           services.zbObjClassIsA(static_cast<uint16_t>(classId), static_cast<uint16_t>(kVIClassId)));
        if (isVI && d.at + kStrictAt <= End(d) && (U16(d.at + kOldTypeAt) & kZBObjStrictTypeFlag) &&
            HasCodeAfterWrappers(d, d.at + kStrictAt, kFunctionCode))
            typeAt = d.at + kStrictAt;
    } else if (classId == kVIClassId && HasCodeAfterWrappers(d, d.at + kOldTypeAt, kFunctionCode)) {
        typeAt = d.at + kOldTypeAt;
    }
    if (typeAt)
        if (MgErr err = Nested(d, typeAt, depth, nullptr))
            return err;
    // Reading renumbers class 45 to 41 whatever the version. The class was read before this, so
    // the tests above saw the stored number.
    if (!m_toPrevious && classId == 45) {
        d.r.changed = true;
        if (m_apply)
            SetAWord(m_p + d.at + kClassAt, 41);
    }
    return mgNoErr;
}

// Measuring adds the fixed growth without looking at the body, so a malformed body is found only
// when applying.
MgErr Mutator::IVIRule(Desc& d) {
    int32_t const change = m_toPrevious ? -kIVIFormGrowth : kIVIFormGrowth;
    if (!m_apply) {
        Grew(d, change);
        return mgNoErr;
    }
    uint8_t* td = m_p + d.at;
    // The end of all used bytes is passed, not this descriptor's end, so that whatever follows it
    // in the buffer moves along.
    uint8_t* end = m_p + m_used;
    if (MgErr err = MutateIVICOMRefNum(&td, &end, m_p + m_room, m_toPrevious, change)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "TypeMutationCoreBefore80 - incorrect sizeChange != 2";
        return err == mgArgErr ? err : kBadForm;
    }
    m_used = static_cast<uint32_t>(end - m_p);
    Grew(d, change);
    d.sizeWritten = true;
    return mgNoErr;
}

// The kind word at 4 selects the rule, and kinds from 35 on are refused. Kinds not named below
// need no change and are accepted as they are.
MgErr Mutator::RefnumRules(Desc& d, uint32_t depth) {
    constexpr uint32_t kKindAt = 4;
    constexpr uint32_t kClassAt = 6;
    if (d.at + kKindAt + 2 > End(d))
        return Insane();
    uint32_t const kind = U16(d.at + kKindAt);
    auto const version = static_cast<int32_t>(m_version);
    if (kind >= kFirstBadRefnumKind)
        return mgArgErr;
    if (kind == 22) {
        if (!IsVersionAtMost6502041(version))
            return mgNoErr;
        d.r.changed = true;
        char const* from = m_toPrevious ? kDAQClassName : kOldDAQClassName;
        char const* to = m_toPrevious ? kOldDAQClassName : kDAQClassName;
        uint32_t const n = sizeof kDAQClassName - 1;
        uint8_t* const name = m_p + d.at + kClassAt;
        // The class name is exchanged in place, so both spellings must have the same length. The
        // length byte and the text must both match; any other name stays. The descriptor is
        // reported as changed either way.
        if (m_apply && d.at + kClassAt + 1 + n <= End(d) && name[0] == n && std::memcmp(name + 1, from, n) == 0)
            std::memcpy(name + 1, to, n);
        return mgNoErr;
    }
    if (IsUserDefinedRIDoKind(static_cast<int32_t>(kind)) && IsVersionAtMost8002034(version)) {
        uint8_t* const flags = m_p + d.at + 2;
        // The short form stands for an empty class name: writing drops the two zero-length name
        // bytes at 6 and sets the flag, and reading puts two zero bytes back and clears it. A
        // 10-byte descriptor becomes 8 and returns to 10.
        if (m_toPrevious && d.at + kClassAt < End(d) && m_p[d.at + kClassAt] == 0) {
            if (MgErr err = Remove(d, d.at + kClassAt, 2))
                return err;
            if (m_apply)
                *flags |= kUDShortFlag;
        } else if (!m_toPrevious && (*flags & kUDShortFlag)) {
            if (MgErr err = Insert(d, d.at + kClassAt, 2))
                return err;
            if (m_apply)
                *flags &= static_cast<uint8_t>(~kUDShortFlag);
        }
        return mgNoErr;
    }
    if (kind == 1 || kind == 17 || kind == 18 || kind == 25) {
        // The contained descriptor is optional. A word of at least 4 at this place is taken as its
        // size word; anything smaller means there is none.
        if (d.at + kClassAt + 2 <= End(d) && U16(d.at + kClassAt) >= 4)
            return Nested(d, d.at + kClassAt, depth, nullptr);
        return mgNoErr;
    }
    if (kind == static_cast<uint32_t>(kZBObjRIDoKind))
        return ZBObjRule(d, depth);
    if (kind == 6 || kind == 14 || kind == 10 || kind == 15) {
        bool const ivi = kind == 10 || kind == 15;
        if (IsVersionAtMost6001fff(version)) {
            d.r.changed = true;
            // Kinds 6 and 14 become 14, and kinds 10 and 15 become 15, in both directions.
            if (m_apply)
                SetAWord(m_p + d.at + kKindAt, ivi ? 15 : 14);
        }
        if (ivi && IsVersionAtMost6102024(version))
            return IVIRule(d);
    }
    return mgNoErr;
}

// Picks the rule by type code. Codes without a case, and versions a rule does not cover, leave the
// descriptor unchanged and succeed.
MgErr Mutator::Rules(Desc& d, uint32_t depth) {
    auto const version = static_cast<int32_t>(m_version);
    bool const subTypes = IsVersionAtMost6001fff(version) && !gDoNotMutateSubTypeTDs;
    uint8_t const code = Code(d);
    switch (code) {
        case 0x20: case 0x21:
            if (IsVersionAtMost4502003(version))
                SetCode(d, m_toPrevious ? 0x20 : 0x21);
            return mgNoErr;
        case 0x37:
            // The two rules run in opposite orders because the kind word's place at 8 counts the
            // 4-byte string field before it. Writing must remove the kind word while that field is
            // still there, and reading must insert the field first.
            if (m_toPrevious) {
                if (MgErr err = TagRules(d))
                    return err;
                return StringRule(d);
            }
            if (MgErr err = StringRule(d))
                return err;
            return TagRules(d);
        case 0x30: case 0x32: case 0x33:
            return StringRule(d);
        case 0x31: {
            if (!IsVersionAtMost8002088(version))
                return mgNoErr;
            // Both directions turn this code into a plain 8-byte 0x30 with -1 at 4. A descriptor
            // of 14 bytes loses 6 and one of 4 bytes gains 4. The name flag is cleared because any
            // name is cut off with the rest.
            uint8_t const flags = m_p[d.at + 2] & static_cast<uint8_t>(~kNameFlag);
            uint32_t const size = End(d) - d.at;
            MgErr err = size < 8 ? Insert(d, d.at + size, 8 - size) : Remove(d, d.at + 8, size - 8);
            if (err)
                return err;
            d.r.changed = true;
            if (m_apply) {
                uint8_t* const p = m_p + d.at;
                p[2] = flags;
                p[3] = 0x30;
                SetALong(p + 4, -1);
            }
            return mgNoErr;
        }
        case 0x3F:
            // A sub-string becomes a string before the string rule, which may then also take out
            // its 4-byte field. Reading leaves the code alone.
            if (m_toPrevious && subTypes) {
                SetCode(d, 0x30);
                return StringRule(d);
            }
            return mgNoErr;
        case 0x41: case 0x4F:
            if (m_toPrevious && subTypes)
                SetCode(d, 0x40);
            return ArrayRule(d, depth);
        case 0x40:
            return ArrayRule(d, depth);
        case 0x50: case 0x52:
            return NestedEach(d, d.at + 6, U16(d.at + 4), depth);
        case 0x61: case 0x62: case 0x83:
            return Nested(d, d.at + 4, depth, nullptr);
        // The older form is 0x84 with an extra word at 4. Reading removes the word and always ends
        // with 0x53; writing inserts it with the value 1 and changes 0x53 to 0x84. On reading, a
        // descriptor too short to hold the word is left as it is.
        case 0x53: case 0x84:
            if (!IsVersionAtMost6002054(version))
                return mgNoErr;
            if (!m_toPrevious) {
                if (End(d) - d.at < 6)
                    return mgNoErr;
                if (MgErr err = Remove(d, d.at + 4, 2))
                    return err;
                SetCode(d, 0x53);
                return mgNoErr;
            }
            if (code != 0x53)
                return mgNoErr;
            if (MgErr err = Insert(d, d.at + 4, 2))
                return err;
            if (m_apply)
                SetAWord(m_p + d.at + 4, 1);
            SetCode(d, 0x84);
            return mgNoErr;
        case kFunctionCode:
            return FunctionRule(d, depth);
        case kTypedefWrapperCode:
            return WrapperRule(d, depth);
        case 0x70:
            return RefnumRules(d, depth);
        default:
            return mgNoErr;
    }
}

void Store(int32_t* p, int32_t v) {
    if (p)
        *p = v;
}

void StoreAll(int32_t* changed, int32_t* sizeChange, int32_t* peakChange, Results const& r) {
    Store(changed, r.changed ? 1 : 0);
    Store(sizeChange, r.delta);
    Store(peakChange, r.peak);
}

}  // namespace

int32_t gDoNotMutateSubTypeTDs = 0;

// A version of 0 means this thread's previous version, and the current version returns at once
// with nothing changed. On success *end moves to the new end of the data, which only an applying
// call changes.
MgErr TypeMutationCoreBefore80(unsigned char** td, unsigned char** end, unsigned char* limit, int32_t toPrevious,
                               int32_t apply, int32_t saturate, int32_t version, int32_t* changed,
                               int32_t* sizeChange, int32_t* peakChange, int32_t, int32_t) {
    if (!td || !*td || !end || !*end)
        return mgArgErr;
    uint32_t const v = static_cast<uint32_t>(version ? version : GetPreviousVersion());
    if (v == static_cast<uint32_t>(kTypeMutationCurrentVersion)) {
        StoreAll(changed, sizeChange, peakChange, Results{});
        return mgNoErr;
    }
    if (*end <= *td || (limit && limit < *end)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Insane type descriptor in TypeMutationCoreBefore80";
        return mgArgErr;
    }
    auto const used = static_cast<uint32_t>(*end - *td);
    // The bytes between *end and limit are the space a growing descriptor may use.
    auto const room = static_cast<uint32_t>((limit ? limit : *end) - *td);
    Mutator m(*td, used, room, toPrevious != 0, apply != 0, v);
    Results r;
    MgErr const err = m.Run(0, used, 0, saturate != 0, &r);
    // On failure the results are zero and *end stays put, but an applying call may already have
    // rewritten part of the buffer, so its contents should not be used.
    if (err) {
        StoreAll(changed, sizeChange, peakChange, Results{});
        return err;
    }
    // This step counts as a change even when the size stays the same. It runs after the rewrite,
    // over the final extent of the data.
    if (!toPrevious && IsVersionAtMost6002068(static_cast<int32_t>(v))) {
        r.changed = true;
        if (apply)
            SetPadBytesToNULL(TDIter(*td, m.Used()), 0);
    }
    *end = *td + m.Used();
    StoreAll(changed, sizeChange, peakChange, r);
    return mgNoErr;
}

// Measures without applying and returns the peak growth, not the net change, because that is the
// room an applying call needs. A descriptor that only shrinks gives 0, and so does a failure, so
// err is what tells them apart.
int32_t TypeMutationSizeChange(unsigned char** td, uint32_t avail, int32_t toPrevious, int32_t version,
                               int32_t* changed, int32_t context, MgErr* err) {
    Store(changed, 0);
    MgErr failed = mgArgErr;
    int32_t peak = 0;
    if (td && *td && avail >= 2) {
        uint32_t const size = static_cast<uint16_t>(GetAWord(*td));
        // The range ends at the descriptor's own size word or at avail, whichever comes first; a
        // descriptor cut short by avail is then rejected by the core.
        unsigned char* end = *td + std::min(size, avail);
        failed = TypeMutationCoreBefore80(td, &end, end, toPrevious, 0, 0, version, changed, nullptr, &peak, context, 0);
    }
    if (err)
        *err = failed;
    return failed ? 0 : peak;
}

// Converts one IVI refnum between its two body forms and moves the bytes up to *end along with it.
// sizeChange must be the growth expected for the direction; any other value is refused before the
// buffer is touched.
MgErr MutateIVICOMRefNum(unsigned char** td, unsigned char** end, unsigned char* limit, int32_t toPrevious,
                         int32_t sizeChange) {
    constexpr uint32_t kBodyAt = 6;
    if (!td || !*td || !end || !*end || *end < *td || (limit && limit < *end))
        return mgArgErr;
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << (toPrevious ? "Mutating IVI COM refnum (to previous)" : "Mutating IVI Com refnum (from previous)");
    uint8_t* const p = *td;
    auto const used = static_cast<uint32_t>(*end - p);
    auto const room = static_cast<uint32_t>((limit ? limit : *end) - p);
    uint32_t const size = used >= 2 ? static_cast<uint16_t>(GetAWord(p)) : 0;
    // The body starts at 6, so a descriptor of 6 bytes or less has none and gets -1, as does one
    // that claims more than the used bytes.
    int32_t const length =
        size > kBodyAt && size <= used ? IVIBodyLength(p + kBodyAt, size - kBodyAt, toPrevious != 0) : -1;
    int32_t const expected = toPrevious ? -kIVIFormGrowth : kIVIFormGrowth;
    if (size > used || length < 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "MutateIVICOMRefNum error: corrupted TD";
        return kBadForm;
    }
    if (sizeChange != expected || static_cast<int64_t>(size) + expected > kMaxSizeWord ||
        (expected > 0 && room - used < static_cast<uint32_t>(expected))) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "MutateIVICOMRefNum";
        return kBadForm;
    }
    uint32_t const bodyEnd = kBodyAt + static_cast<uint32_t>(length);
    // Reading opens the gap before converting, because the converted body needs the 2 extra bytes;
    // writing closes it only after converting. The moves use a literal 2 while the size word
    // changes by kIVIFormGrowth, so the two must stay equal.
    if (expected > 0) {
        std::memmove(p + bodyEnd + 2, p + bodyEnd, used - bodyEnd);
        ClearMem(p + bodyEnd, 2);
    }
    ConvertIVIBody(p + kBodyAt, static_cast<uint32_t>(length) + (expected > 0 ? 2u : 0u), toPrevious != 0);
    if (expected < 0)
        std::memmove(p + bodyEnd - 2, p + bodyEnd, used - bodyEnd);
    // Needed for versions past the one where the refnum rule rewrites the kind word itself.
    if (!toPrevious)
        SetAWord(p + 4, 15);
    SetAWord(p, static_cast<int32_t>(size) + expected);
    *end = p + used + expected;
    return mgNoErr;
}

// Measures a conversion from the older version to the current form. *change is the peak growth and
// is 0 on failure.
MgErr OldFlatTDSizeChange(TDIter flat, uint32_t options, uint32_t version, int32_t* needsMutation,
                          int32_t* change) {
    unsigned char* td = flat.Ptr();
    MgErr err = mgNoErr;
    *change = TypeMutationSizeChange(&td, flat.Avail(), 0, static_cast<int32_t>(version), needsMutation,
                                     static_cast<int32_t>(options), &err);
    return err;
}

MgErr MutateOldFlatTD(TDIter flat, uint32_t options, uint32_t version) {
    if (!flat || flat.Avail() < 2)
        return mgArgErr;
    unsigned char* td = flat.Ptr();
    // The size word marks the end of the data and Avail the end of the room: with a size of 30 and
    // 40 bytes available, the descriptor may grow by up to 10. The caller learns the amount needed
    // from OldFlatTDSizeChange.
    uint32_t const size = std::min<uint32_t>(static_cast<uint16_t>(GetAWord(td)), flat.Avail());
    unsigned char* end = td + size;
    return TypeMutationCoreBefore80(&td, &end, td + flat.Avail(), 0, 1, 0, static_cast<int32_t>(version), nullptr,
                                    nullptr, nullptr, static_cast<int32_t>(options), 0);
}
