/*
 * Builds descriptors from stored bytes along two paths that share the kind table and the selector
 * check. The flat path looks behind any typedef wrappers to find the class and hands the whole
 * block to that class's fromFlat, while a thread-local counter limits how deep such builds may
 * nest. The saved path consumes a reader strictly in record order and asks the flat-type cache
 * first; on a miss it builds the descriptor, adds flags, typedef and name, checks it in and caches
 * it. Flat results stay private to the caller, while saved ones end up interned and in the
 * reader's records.
 */
#include "typedesc/core/descriptor/TDFactory.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/core/descriptor/TDName.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDUtility";

constexpr uint32_t kFlatKindAt = 4;
constexpr uint32_t kFlatSizedKindAt = 8;

void ReportInvalid(char const* what, int32_t value) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
        << "ConstructEltTD(): " << what << " " << value << " is invalid.";
}

// Checks the selector of the class; false, reported, for an invalid one.
bool CheckSelector(TDKindClass const& kind, int32_t value) {
    // A kind without a selector passes, and so does one whose table entry has no validator: its
    // value is then accepted as it is.
    if (kind.selector == TDKindSelector::kNone || !kind.validSelector || kind.validSelector(value))
        return true;
    ReportInvalid(kind.selectorName, value);
    return false;
}

// The offset of the 16-bit flat selector behind the header.
uint32_t FlatSelectorOffset(TDKindSelector selector) {
    return selector == TDKindSelector::kSizedKind ? kFlatSizedKindAt : kFlatKindAt;
}

// Nesting of flat descriptors being built on this thread: the one being
// built and those that hold it.
thread_local uint32_t s_flatNesting = 0;

// Counts by scope, so that early returns of the builder give their level back too.
class NestingScope {
public:
    NestingScope() { ++s_flatNesting; }
    ~NestingScope() { --s_flatNesting; }
    NestingScope(NestingScope const&) = delete;
    NestingScope& operator=(NestingScope const&) = delete;
    // The outermost descriptor already counts as 1, hence the + 1: kMaxNestingDepth levels below
    // it pass and the next one is refused.
    bool TooDeep() const { return s_flatNesting > kMaxNestingDepth + 1; }
};

}  // namespace

TDImpPtr& ConstructEltTD(TDImpPtr& out, TDIter* pos, uint32_t options, uint32_t version) {
    // Cleared first, so that the early returns below leave out empty even when the caller passed a
    // holder in use.
    out = nullptr;
    if (!pos)
        return out;
    TDIter const whole = FlatTDWhole(*pos);
    TDIter const inner = SkipTypedefWrappers(whole);
    if (!inner)
        return out;
    // Must live until fromFlat has returned, since descriptors built inside that call count on top
    // of this one.
    NestingScope const nesting;
    if (nesting.TooDeep()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Flat type descriptors nest too deeply.";
        return out;
    }
    uint8_t const code = FlatTDCode(inner);
    TDKindClass const* const kind = FindTDKind(code);
    if (!kind || !kind->fromFlat) {
        ReportInvalid("type code", code);
        return out;
    }
    if (kind->selector != TDKindSelector::kNone) {
        uint32_t const at = FlatSelectorOffset(kind->selector);
        // The selector takes two bytes: a sized kind needs 8 + 2 = 10 bytes from the inner header,
        // the others 4 + 2 = 6. A shorter descriptor is dropped without a report.
        if (inner.Avail() < at + 2)
            return out;
        if (!CheckSelector(*kind, GetAWord(inner.Ptr() + at)))
            return out;
    }
    // Gets whole, not inner: the wrappers were skipped only to find the class, and fromFlat would
    // not see the typedef if it started behind them.
    out = kind->fromFlat(whole, options, version);
    return out;
}

namespace {

// The descriptor's flags from the flag byte of a saved record's type word. A
// function signature is never ephemeral: its records never carry the bit, and
// one that does reads as the signature its writer would have saved.
uint32_t SavedFlags(uint8_t flagByte, uint8_t code) {
    // Flag byte 0x82 gives kTDEphemeral and kTDFlag8 for most codes, but kTDFlag8 alone for
    // kFunctionCode. Bit 0x40 is not a descriptor flag; it tells the record reader that a name
    // follows.
    uint32_t flags = 0;
    if ((flagByte & 0x02) && code != kFunctionCode)
        flags |= kTDEphemeral;
    if (flagByte & 0x80)
        flags |= kTDFlag8;
    if ((flagByte & 0x01) && code == 0x21)
        flags |= kTDKindFlag2;
    return flags;
}

constexpr uint8_t kSavedNameFlag = 0x40;

// Reads the fields that select the class; 0 and 0 for codes without them.
void ReadSavedSelector(TDDataReader* reader, TDKindSelector selector, int32_t* value, int32_t* word) {
    *value = 0;
    *word = 0;
    // The 32-bit field precedes the 16-bit selector in the record, so the two reads cannot change
    // places. The caller checks the reader's error afterwards.
    if (selector == TDKindSelector::kSizedKind)
        *word = reader->ReadI32();
    if (selector != TDKindSelector::kNone)
        *value = reader->ReadI16();
}

}  // namespace

TDImpPtr NewTDForSavedCode(uint8_t code) {
    TDKindClass const* const kind = FindTDKind(code);
    // Kinds with a selector are refused, because the zeros passed below would stand for fields
    // that only a record can supply.
    if (!kind || !kind->forSaved || kind->selector != TDKindSelector::kNone)
        return TDImpPtr();
    return kind->forSaved(code, 0, 0);
}

TDImpPtr const& ConstructEltTD(TDDataReader* reader) {
    if (!reader)
        return gNullImpPtr;
    reader->BeginRecord();
    uint32_t const start = reader->GetPosition();
    int32_t const size = reader->ReadFlatTypeIndex();
    // The width of the size field is measured from the positions around its read, so it must be
    // taken before the type word moves the position on.
    auto const sizeFieldBytes = static_cast<int32_t>(reader->GetPosition() - start);
    uint16_t word = reader->ReadU16();
    if (reader->GetError())
        return gNullImpPtr;
    InterfaceFlatCache cache;
    if (TDImpPtr const hit = cache.LookUpFlatData(reader, size, static_cast<int16_t>(word),
                                                  static_cast<int16_t>(word & 0xFF), sizeFieldBytes))
        return reader->GetError() ? gNullImpPtr : reader->AppendTD(hit);
    // The lookup counted the references of the record; reading counts them again.
    reader->BeginRecord();
    TDTypedefImpPtr typedefAttr;
    // A wrapped record holds the typedef, then a second size field and type word. The inner word
    // replaces the outer one, so the code, flags and name bit used below are the inner ones; the
    // inner size is read only to get past it.
    if ((word & 0xFF) == kTypedefWrapperCode) {
        typedefAttr = new (std::nothrow) TDTypedefImp(0);
        if (!typedefAttr || typedefAttr->ConstructAttr(reader) != mgNoErr)
            return gNullImpPtr;
        reader->ReadFlatTypeIndex();
        word = reader->ReadU16();
        if (reader->GetError())
            return gNullImpPtr;
    }
    // A word of 0x4021 splits into code 0x21 and flag byte 0x40, which announces a name.
    auto const code = static_cast<uint8_t>(word & 0xFF);
    auto const flagByte = static_cast<uint8_t>(word >> 8);
    TDKindClass const* const kind = FindTDKind(code);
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
    if (!CheckSelector(*kind, selector)) {
        reader->SetError(bogusError);
        return gNullImpPtr;
    }
    TDImpPtr td = kind->forSaved(code, selector, field);
    if (!td || td->ConstructTD(reader) != mgNoErr || reader->GetError())
        return gNullImpPtr;
    // Follows ConstructTD, so that the flags of the record have the last word over what building
    // the body set.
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
    // After check-in the descriptor may be shared, so typedef, flags and name had to be set
    // before. The interned descriptor can be another object than td, so it is the one that goes
    // into the records and the cache.
    TDImpPtr const interned = CheckInTD(td.get());
    if (!interned)
        return gNullImpPtr;
    TDImpPtr const& slot = reader->AppendTD(interned);
    if (slot)
        cache.EnterFlatData(reader, slot.get());
    return slot;
}
