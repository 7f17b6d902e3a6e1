/*
 * Turns a type code into a descriptor object, from either a flat descriptor or a saved record.
 * ClassOf maps the code to a table entry with a builder for each source and the selector that has
 * to be read and checked before the builder runs. The flat path comes back here for nested parts,
 * with a depth count per thread. The saved path creates an empty object, lets it read its own
 * body, adds flags, typedef and name, then interns the result and appends it to the reader's list.
 */
#include "typedesc/TDFactory.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "typedesc/FlatTD.h"
#include "typedesc/FlattenedTypeCache.h"
#include "typedesc/TDDataReader.h"
#include "typedesc/TDName.h"
#include "typedesc/TDStandInKinds.h"
#include "typedesc/TDTypedef.h"
#include "typedesc/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDUtility";

// What selects the class beyond the type code.
enum class Selector { kNone, kFlavor, kRefnumKind, kExtDataKind, kTagKind };

// The builders of a class: from a flat descriptor (wrappers included), and
// the empty descriptor whose body a saved record fills (selector and word
// are the fields the factory has read: flavor, kind, a tag's size word).
using FlatMaker = TDImpPtr (*)(TDIter flat, uint32_t options, uint32_t version);
using SavedMaker = TDImpPtr (*)(uint8_t code, int32_t selector, int32_t word);

// A null forSaved marks a code that flat data may use but a saved record may not.
struct CodeClass {
    FlatMaker fromFlat;
    SavedMaker forSaved;
    Selector selector;
};

TDImpPtr NumericForSaved(uint8_t code, int32_t, int32_t) {
    return new (std::nothrow) TDStandInNumericImp(code);
}

// For a tag, the size word becomes field 0 and the kind field 1, the order in which the flat form
// holds them. For the other leaves the selector lands in field 0, and word is not used.
TDImpPtr LeafForSaved(uint8_t code, int32_t selector, int32_t word) {
    // A tag's size word and kind, an external-data kind.
    return code == 0x37 ? new (std::nothrow) TDStandInLeafImp(code, word, selector)
                        : new (std::nothrow) TDStandInLeafImp(code, selector);
}

// The flat bytes are not looked at: code 0x31 becomes a string of code 0x30 with -1 in its first
// field, so 0x31 does not survive the build.
TDImpPtr VariableStringFromFlat(TDIter, uint32_t, uint32_t) {
    return TDStandInLeafImp::NewVariableString();
}

TDImpPtr SingleForSaved(uint8_t code, int32_t, int32_t) {
    return new (std::nothrow) TDStandInSingleImp(code);
}

TDImpPtr MultiForSaved(uint8_t code, int32_t, int32_t) {
    return new (std::nothrow) TDStandInMultiImp(code);
}

// The narrowing loses nothing, since CheckSelector has held the flavor to at most 20 before this
// runs.
TDImpPtr MeasureDataForSaved(uint8_t, int32_t flavor, int32_t) {
    return new (std::nothrow) TDStandInMeasureDataImp(static_cast<int16_t>(flavor));
}

TDImpPtr RefnumFromFlat(TDIter flat, uint32_t options, uint32_t version);
TDImpPtr RefnumForSaved(uint8_t, int32_t kind, int32_t);

constexpr CodeClass kNumeric = {TDStandInNumericImp::NewFromFlat, NumericForSaved, Selector::kNone};
constexpr CodeClass kLeaf = {TDStandInLeafImp::NewFromFlat, LeafForSaved, Selector::kNone};
constexpr CodeClass kVariableString = {VariableStringFromFlat, nullptr, Selector::kNone};
constexpr CodeClass kTag = {TDStandInLeafImp::NewFromFlat, LeafForSaved, Selector::kTagKind};
constexpr CodeClass kExtData = {TDStandInLeafImp::NewFromFlat, LeafForSaved, Selector::kExtDataKind};
constexpr CodeClass kSingle = {TDStandInSingleImp::NewFromFlat, SingleForSaved, Selector::kNone};
constexpr CodeClass kMulti = {TDStandInMultiImp::NewFromFlat, MultiForSaved, Selector::kNone};
constexpr CodeClass kMeasureData = {TDStandInMeasureDataImp::NewFromFlat, MeasureDataForSaved, Selector::kFlavor};
constexpr CodeClass kRefnum = {RefnumFromFlat, RefnumForSaved, Selector::kRefnumKind};

// The class of each valid type code; null for the invalid ones.
CodeClass const* ClassOf(uint8_t code) {
    // A code added here must also be known to the class it maps to. A leaf code, for instance,
    // needs its row in kLeafKinds, because KindOf answers with the void row for a code it does not
    // find.
    switch (code) {
        case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
        case 0x15: case 0x16: case 0x17:
        case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E:
            return &kNumeric;
        case 0x00: case 0x20: case 0x21: case 0x30: case 0x32: case 0x33: case 0x34: case 0x35:
        case 0x3F: case 0x53: case 0x60: case 0x63: case 0x80: case 0xF2:
            return &kLeaf;
        case 0x31:
            return &kVariableString;
        case 0x37:
            return &kTag;
        case 0x84:
            return &kExtData;
        case 0x40: case 0x41: case 0x4F: case 0x61: case 0x62: case 0x64: case 0x83:
            return &kSingle;
        case 0x50: case 0xF0:
            return &kMulti;
        case 0x54:
            return &kMeasureData;
        case 0x70:
            return &kRefnum;
        default:
            return nullptr;
    }
}

bool ValidFlavor(int32_t flavor) {
    return flavor >= 1 && flavor <= 20 && flavor != 4;
}

bool ValidRefnumKind(int32_t kind) {
    // The range test keeps negative and large values away from the identity lookup. A kind within
    // 0 to 34 is still refused when the lookup classes it as kInvalid.
    return kind >= 0 && kind <= 34 && FlatRefnumIdentityClass(kind) != FlatRefnumIdentity::kInvalid;
}

bool ValidExtDataKind(int32_t kind) {
    return kind >= 1 && kind <= 3;
}

// The class a saved record of the refnum kind starts from: its default
// identity, which the record's body then replaces.
char const* DefaultRefnumClass(int32_t kind) {
    // For the other kinds the null becomes an empty class name in the refnum's constructor.
    switch (kind) {
        case 11: return "PICTRA";
        case 14: return "Instr";
        case 15: return "IVI";
        case 20: return "Generic Thing";
        case 21: case 29: return "Generic Tag Thing";
        default: return nullptr;
    }
}

// The class name of a flat refnum of kind 21 that makes it a Samplix refnum.
unsigned char const kSamplixClass[] = {5, 'D', 'I', 'D', 'O', 'Z'};
constexpr int32_t kUserDefinedTagRefnumKind = 21;
constexpr uint32_t kRefnumIdentityAt = 4;

// The identity's class bytes, from offset 2 of the identity, are the Samplix
// class name.
bool IsSamplixClass(TDIter inner) {
    // The length byte stands at offset 6. The first test makes it readable, the second makes the
    // text fit: with 12 bytes available and a 5-character name, 12 - 6 = 6 is just enough for 1 +
    // 5.
    uint32_t const at = kRefnumIdentityAt + 2;
    if (inner.Avail() <= at || inner.Avail() - at < 1u + inner.Ptr()[at])
        return false;
    return PStrCmp(inner.Ptr() + at, kSamplixClass) == 0;
}

TDImpPtr RefnumFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = SkipTypedefWrappers(flat);
    // Reading the kind word needs no length test here, because ConstructEltTD has checked that the
    // selector lies within the bytes before it calls this builder.
    bool const samplix =
        GetAWord(inner.Ptr() + kRefnumIdentityAt) == kUserDefinedTagRefnumKind && IsSamplixClass(inner);
    return TDStandInRefnumImp::NewFromFlat(flat, options, version, samplix);
}

TDImpPtr RefnumForSaved(uint8_t, int32_t kind, int32_t) {
    return new (std::nothrow) TDStandInRefnumImp(static_cast<uint16_t>(kind), DefaultRefnumClass(kind));
}

void ReportInvalid(char const* what, int32_t value) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
        << "ConstructEltTD(): " << what << " " << value << " is invalid.";
}

// Checks the selector of the code; false, reported, for an invalid one.
bool CheckSelector(Selector selector, int32_t value) {
    switch (selector) {
        case Selector::kFlavor:
            if (ValidFlavor(value))
                return true;
            ReportInvalid("MDT flavor", value);
            return false;
        case Selector::kRefnumKind:
            if (ValidRefnumKind(value))
                return true;
            ReportInvalid("refnum kind", value);
            return false;
        case Selector::kExtDataKind:
            if (ValidExtDataKind(value))
                return true;
            ReportInvalid("ExtData type kind", value);
            return false;
        case Selector::kNone:
        case Selector::kTagKind:
            return true;
    }
    return true;
}

// The offset of the 16-bit flat selector behind the header.
uint32_t FlatSelectorOffset(Selector selector) {
    // A tag's kind follows its 32-bit size field, so it stands at 4 + 4 = 8. The other selectors
    // come directly after the 4-byte header.
    return selector == Selector::kTagKind ? 8 : kRefnumIdentityAt;
}

// Nesting of flat descriptors being built on this thread.
thread_local uint32_t s_flatNesting = 0;

// Counts one level for as long as the object lives, so each return path of ConstructEltTD gives
// its level back.
class NestingScope {
public:
    NestingScope() { ++s_flatNesting; }
    ~NestingScope() { --s_flatNesting; }
    NestingScope(NestingScope const&) = delete;
    NestingScope& operator=(NestingScope const&) = delete;
    // The count includes the current level, so kMaxTDNesting levels are allowed and the next one
    // is refused.
    bool TooDeep() const { return s_flatNesting > kMaxTDNesting; }
};

}  // namespace

TDImpPtr& ConstructEltTD(TDImpPtr& out, TDIter* pos, uint32_t options, uint32_t version) {
    // Cleared first, so that each early return below answers null.
    out = nullptr;
    if (!pos)
        return out;
    TDIter const whole = FlatTDWhole(*pos);
    TDIter const inner = SkipTypedefWrappers(whole);
    if (!inner)
        return out;
    NestingScope const nesting;
    if (nesting.TooDeep()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Flat type descriptors nest too deeply.";
        return out;
    }
    uint8_t const code = FlatTDCode(inner);
    CodeClass const* const kind = ClassOf(code);
    if (!kind) {
        ReportInvalid("type code", code);
        return out;
    }
    if (kind->selector != Selector::kNone) {
        uint32_t const at = FlatSelectorOffset(kind->selector);
        // The selector must lie within the descriptor before it is read; a descriptor too short
        // for it gives null without a report.
        if (inner.Avail() < at + 2)
            return out;
        if (!CheckSelector(kind->selector, GetAWord(inner.Ptr() + at)))
            return out;
    }
    // The code and selector came from behind the typedef wrappers, but the builder gets the
    // descriptor with its wrappers and skips them again itself.
    out = kind->fromFlat(whole, options, version);
    return out;
}

namespace {

// The descriptor's flags from the flag byte of a saved record's type word.
uint32_t SavedFlags(uint8_t flagByte, uint8_t code) {
    // A flag byte of 0x82 gives kTDEphemeral and kTDFlag8. Bit 0x01 counts for code 0x21 alone,
    // and the name bit 0x40 is handled by the caller.
    uint32_t flags = 0;
    if (flagByte & 0x02)
        flags |= kTDEphemeral;
    if (flagByte & 0x80)
        flags |= kTDFlag8;
    if ((flagByte & 0x01) && code == 0x21)
        flags |= kTDKindFlag2;
    return flags;
}

constexpr uint8_t kSavedNameFlag = 0x40;

// Reads the fields that select the class; 0 and 0 for codes without them.
void ReadSavedSelector(TDDataReader* reader, Selector selector, int32_t* value, int32_t* word) {
    *value = 0;
    *word = 0;
    // A tag's 32-bit word stands before its 16-bit kind in the record, so this order of reads is
    // fixed.
    if (selector == Selector::kTagKind)
        *word = reader->ReadI32();
    if (selector != Selector::kNone)
        *value = reader->ReadI16();
}

}  // namespace

TDImpPtr NewTDForSavedCode(uint8_t code) {
    CodeClass const* const kind = ClassOf(code);
    // A class with a selector cannot be made from the code alone, so its codes give null here, as
    // do invalid codes and those without a saved form.
    if (!kind || !kind->forSaved || kind->selector != Selector::kNone)
        return TDImpPtr();
    return kind->forSaved(code, 0, 0);
}

TDImpPtr const& ConstructEltTD(TDDataReader* reader) {
    // The result is a reference, so it has to name something that outlives the call: the global
    // null handle on failure, or what the reader's AppendTD answers.
    if (!reader)
        return gNullImpPtr;
    reader->BeginRecord();
    uint32_t const start = reader->GetPosition();
    int32_t const size = reader->ReadFlatTypeIndex();
    // The width of the size field is measured from the reader's positions, not assumed, because
    // the lookup needs it.
    auto const sizeFieldBytes = static_cast<int32_t>(reader->GetPosition() - start);
    uint16_t word = reader->ReadU16();
    if (reader->GetError())
        return gNullImpPtr;
    InterfaceFlatCache cache;
    // A hit skips the parsing of the body, but the descriptor is still appended, so that this
    // record takes its place in the reader's list.
    if (TDImpPtr const hit = cache.LookUpFlatData(reader, size, static_cast<int16_t>(word),
                                                  static_cast<int16_t>(word & 0xFF), sizeFieldBytes))
        return reader->GetError() ? gNullImpPtr : reader->AppendTD(hit);
    // The lookup counted the references of the record; reading counts them again.
    reader->BeginRecord();
    TDTypedefImpPtr typedefAttr;
    if ((word & 0xFF) == kTypedefWrapperCode) {
        typedefAttr = new (std::nothrow) TDTypedefImp(0);
        if (!typedefAttr || typedefAttr->ConstructAttr(reader) != mgNoErr)
            return gNullImpPtr;
        // The wrapped descriptor has a size field and a type word of its own. The size is read
        // just to get past it, and from here on word describes the inner descriptor.
        reader->ReadFlatTypeIndex();
        word = reader->ReadU16();
        if (reader->GetError())
            return gNullImpPtr;
    }
    auto const code = static_cast<uint8_t>(word & 0xFF);
    auto const flagByte = static_cast<uint8_t>(word >> 8);
    CodeClass const* const kind = ClassOf(code);
    if (!kind || !kind->forSaved) {
        ReportInvalid("type code", code);
        reader->SetError(bogusError);
        return gNullImpPtr;
    }
    int32_t selector = 0;
    int32_t field = 0;
    ReadSavedSelector(reader, kind->selector, &selector, &field);
    if (reader->GetError())
        return gNullImpPtr;
    if (!CheckSelector(kind->selector, selector)) {
        reader->SetError(bogusError);
        return gNullImpPtr;
    }
    TDImpPtr td = kind->forSaved(code, selector, field);
    if (!td || td->ConstructTD(reader) != mgNoErr || reader->GetError())
        return gNullImpPtr;
    // Set after the body has been read, so the flags of the type word are the ones that stay.
    td->ReplaceFlags(SavedFlags(flagByte, code));
    if (typedefAttr)
        td->SetTypedefImpPtr(typedefAttr);
    if (flagByte & kSavedNameFlag) {
        TDNameImpPtr name(new (std::nothrow) TDNameImp);
        if (!name || name->ConstructAttr(reader) != mgNoErr || reader->GetError())
            return gNullImpPtr;
        // A record may claim a name and hold an empty one: no name then.
        if (name->GetName())
            td->SetNameImpPtr(name);
    }
    // The reader keeps the object that CheckInTD answers, not td, so flags, typedef and name must
    // all be on td before this call.
    TDImpPtr const interned = CheckInTD(td.get());
    if (!interned)
        return gNullImpPtr;
    TDImpPtr const& slot = reader->AppendTD(interned);
    if (slot)
        cache.EnterFlatData(reader, slot.get());
    return slot;
}
