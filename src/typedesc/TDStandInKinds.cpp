/*
 * Implements the descriptor classes behind the type codes: numbers, leaves, containers of one
 * element, element lists, measurement data and refnums. An object is built from flat bytes by its
 * class's NewFromFlat or filled from a saved record by ConstructTD. For both forms the size, write
 * and read methods of a class must agree on the same layout. Parts are descriptors too: flat data
 * holds them in place and the factory builds them, while saved data refers to them by index, so
 * they are written first. Setters call InvalidateHash before they change a member.
 */
#include "typedesc/TDStandInKinds.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "typedesc/FlatTD.h"
#include "typedesc/FlattenedTypeCache.h"
#include "typedesc/TDCompare.h"
#include "typedesc/TDDataReader.h"
#include "typedesc/TDDataWriter.h"
#include "typedesc/TDFactory.h"
#include "typedesc/TDHandles.h"
#include "typedesc/TDUtility.h"
#include "typedesc/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kPointerSize = static_cast<int32_t>(sizeof(void*));
// Flat sizes are added up to this and no further: anything this large does
// not fit a flat descriptor.
constexpr uint32_t kTooBig = kFlatTDMaxSize + 1;

// The sum is taken in 64 bits and capped, so it cannot wrap. Once a size has reached kTooBig,
// further additions leave it there, and a caller can test for the cap at the end.
uint32_t AddSize(uint32_t a, uint32_t b) {
    return std::min<uint64_t>(kTooBig, static_cast<uint64_t>(a) + b);
}

// An absent part takes no bytes.
uint32_t FlatSize(TDImpPtr const& part, uint32_t options) {
    return part ? part->GetFlatTDSize(options) : 0;
}

// Put together from single bytes, high byte first, so neither the host's byte order nor the
// alignment of off matters: the bytes 0x01 0x02 give 258.
uint32_t U16At(TDIter d, uint32_t off) {
    return (static_cast<uint32_t>(d.Ptr()[off]) << 8) | d.Ptr()[off + 1];
}

// The descriptor's own header and parts behind its typedef wrappers, when
// every part lies within its bytes.
TDIter ValidInner(TDIter flat, uint32_t version) {
    // The builders call this before anything else and give up on an empty result. Their later
    // reads at fixed offsets rest on this check and do not test lengths again.
    TDIter const inner = SkipTypedefWrappers(flat);
    return inner && FlatTDPartsEnd(inner, version) >= 0 ? inner : TDIter();
}

// Pascal strings padded to even, as flat and saved forms hold them; an
// absent string is the empty one.
uint32_t PaddedSize(TDStandInPStr const& s) {
    // The length byte and the text, rounded up to even. Lengths 4 and 5 both give 6, with and
    // without a pad byte, and an empty string gives 2: its zero length byte and a pad.
    return s.empty() ? 2 : (static_cast<uint32_t>(s[0]) + 2u) & ~1u;
}

// Reads the padded string at off (within d, checked by the name locator)
// and returns the offset after it; an empty string is none.
uint32_t ReadFlatPadded(TDIter d, uint32_t off, TDStandInPStr* out) {
    // An empty string is kept as an empty vector, never as a lone zero byte. Members are compared
    // as vectors, so two forms of the empty string would make equal descriptors differ. The
    // returned offset uses the same rounding as PaddedSize.
    uint32_t const n = d.Ptr()[off];
    out->clear();
    if (n)
        out->assign(d.Ptr() + off, d.Ptr() + off + 1 + n);
    return off + ((n + 2u) & ~1u);
}

// For an empty string no byte is written, yet the offset still moves on by 2, which keeps it in
// step with PaddedSize and with the reader.
uint32_t WriteFlatPadded(TDIter d, uint32_t off, TDStandInPStr const& s) {
    if (!s.empty())
        PStrCpyPadToEven(d.Ptr() + off, s.data());
    return off + PaddedSize(s);
}

// WritePStr writes nothing for a null string, so the empty string needs a real zero length byte.
// With align 2 it then takes the two bytes that PaddedSize counts.
void WriteSavedPadded(TDDataWriter* writer, TDStandInPStr const& s) {
    static unsigned char const kEmpty[1] = {0};
    writer->WritePStr(s.empty() ? kEmpty : s.data(), 2);
}

// The buffer holds the longest Pascal string, 255 characters and the length byte. After a reader
// error the string is left empty.
void ReadSavedPadded(TDDataReader* reader, TDStandInPStr* out) {
    unsigned char text[256];
    reader->ReadPStr(text, 2);
    out->clear();
    if (!reader->GetError() && text[0])
        out->assign(text, text + 1 + text[0]);
}

uint32_t PStrHash(TDStandInPStr const& s) {
    return s.empty() ? 0 : HashPString(s.data());
}

// An empty string sorts before any other: a empty and b not gives 0 - 1 = -1, and two empty ones
// give 0. PStrCmp is reached when both vectors hold a length byte.
int32_t PStrOrder(TDStandInPStr const& a, TDStandInPStr const& b) {
    if (a.empty() || b.empty())
        return static_cast<int32_t>(!a.empty()) - static_cast<int32_t>(!b.empty());
    return PStrCmp(a.data(), b.data());
}

// The other descriptor as a T; null for another class of the same code.
template <class T>
T const* AsSame(TDImp const* other) {
    // Equal type codes do not prove equal classes, so the callers need this test before they touch
    // the other's members.
    return dynamic_cast<T const*>(other);
}

// Parts: interned with the descriptor, cloned with it, equal when they are
// the same object or the same type.
TDImpPtr CheckInPart(TDImpPtr const& p) {
    // The interned part may be a different object from p, so the caller has to store the result
    // and not the part it passed in.
    return p ? CheckInTD(p.get()) : TDImpPtr();
}

TDImpPtr ClonePart(TDImpPtr const& p) {
    return p ? CloneTD(p.get()) : TDImpPtr();
}

// The mode decides whether a copy gets clones of the parts or their interned versions; an absent
// part stays absent in both.
TDImpPtr CopyPart(TDImpPtr const& p, TDStandInCopy how) {
    return how == TDStandInCopy::kClone ? ClonePart(p) : CheckInPart(p);
}

// The pointer test settles shared parts without a deep comparison and makes two absent parts
// equal. An absent part never equals a present one.
bool SamePart(TDImpPtr const& a, TDImpPtr const& b) {
    if (a == b)
        return true;
    return a && b && a->IsSameAs(*b);
}

uint32_t PartHash(TDImpPtr const& p) {
    return p ? p->GetHashValue() : 0;
}

int32_t PartOrder(TDImpPtr const& a, TDImpPtr const& b) {
    return CompareTDAttributes(a.get(), b.get());
}

// Parts compare their names only when the names of parts are asked for.
int32_t PartCmp(TDImpPtr const& a, TDImpPtr const& b, int32_t options) {
    // The part is a comparison of its own, so the outer pair's kCmpTypedefsHandled is not passed
    // down to it.
    int32_t partOptions = options & ~kCmpTypedefsHandled;
    if (!(options & kCmpPartNames))
        partOptions &= ~kCmpNames;
    return CmpTDs(a.get(), b.get(), partOptions);
}

// The descriptor at off of the flat descriptor d, built by the factory;
// null when there is none or it cannot be built.
TDImpPtr BuildPart(TDIter d, uint32_t off, uint32_t options, uint32_t version) {
    // Null stands for both an absent part and a failed build. A caller that allows an absent part
    // therefore tests FlatTDWhole itself first. The call goes through the factory, so each level
    // of parts counts towards its nesting limit.
    TDIter at = d.Advance(off);
    TDImpPtr part;
    if (FlatTDWhole(at))
        ConstructEltTD(part, &at, options, version);
    return part;
}

// The offset after the whole descriptor at off.
uint32_t After(TDIter d, uint32_t off) {
    // Parts lie one behind the other without gaps, so this is also where the next part starts.
    return off + FlatTDSize(d.Advance(off));
}

// Saved parts: a part is written, and given its record index, before the
// record that refers to it.
MgErr WritePartFirst(TDImpPtr const& part, TDDataWriter* writer) {
    // A part the writer already knows is skipped, so a descriptor shared by several owners is
    // written once and then referred to by its index.
    if (!part || writer->FindTDIndex(part.get()) >= 0)
        return mgNoErr;
    return TDR(part, 1).FlattenTDForSaving(writer, nullptr);
}

// An absent part has no index to write and gives bogusError; owners that allow absence must test
// for it before they call this.
MgErr WritePartIndex(TDImpPtr const& part, TDDataWriter* writer) {
    return part && part->FlattenIndexForSaving(writer) ? mgNoErr : bogusError;
}

// Adds the width of the part's index to *record and, when the writer does
// not know the part yet, its own records to *others, registering it.
MgErr SizePart(TDImpPtr const& part, TDDataWriter* writer, int32_t* record, int32_t* others) {
    // The part is sized before it is registered, so its own parts take their indices ahead of it,
    // the same order in which WritePartFirst writes them. The order matters because the width of
    // an index field depends on the index. A second reference to the part adds just its index
    // field.
    int32_t index = writer->FindTDIndex(part.get());
    if (index < 0) {
        int32_t own = 0;
        if (MgErr err = part->GetFlatSizeForSaving(&own, writer, nullptr))
            return err;
        *others += own;
        if (MgErr err = writer->RegisterTD(part, &index))
            return err;
    }
    *record += TDIndexFieldSize(index);
    return mgNoErr;
}

// The common part of a record whose own parts take *record bytes and whose
// unknown parts' records take others, added to the caller's size.
MgErr FinishSavedSize(TDImp const* td, int32_t record, int32_t others, int32_t* size, TDDataWriter* writer,
                      int32_t* index) {
    // The qualified call goes to the base class directly. A virtual call would come back to the
    // method that called this helper and never end. The result is added to *size, so the caller
    // has to start it at a defined value.
    if (MgErr err = td->TDImp::GetFlatSizeForSaving(&record, writer, index))
        return err;
    *size += record + others;
    return mgNoErr;
}

// True, with *index set, when the writer knows the descriptor: it adds no
// bytes of its own then.
bool KnownToWriter(TDImp const* td, TDDataWriter* writer, int32_t* index) {
    // An unknown descriptor leaves a negative value in *index. The pointer may be null when the
    // caller does not want the index.
    int32_t const known = writer->FindTDIndex(td);
    if (index)
        *index = known;
    return known >= 0;
}

// The datum size of a layout of parts one after another, each aligned.
int32_t LayoutSize(std::vector<TDImpPtr> const& parts, int32_t n, int32_t* alignment) {
    // An empty list, or one of absent parts, keeps offset 0 and alignment 1.
    int32_t offset = 0;
    int32_t align = 1;
    for (TDImpPtr const& p : parts) {
        if (!p)
            continue;
        offset = p->AlignDatumCore(offset, n) + p->DataSizeCore(n);
        // Each part's alignment is pinned to 1 to 8 before the largest is taken: parts that report
        // 0, 2 and 16 count as 1, 2 and 8, so the layout reports 8.
        align = std::max(align, std::min(8, std::max(1, p->GetAlignment(n))));
    }
    if (alignment)
        *alignment = align;
    // The end is aligned as well, after the last part, with the largest alignment found.
    return AlignOffset(align, offset, 8);
}

}  // namespace

// Numbers --------------------------------------------------------------------

namespace {

// A numeric code with this bit is the same number with an attribute: 0x16 is 0x06 with an
// enumeration, 0x19 is 0x09 with units.
constexpr uint8_t kAttributeCodeBit = 0x10;

bool CarriesEnum(uint8_t plain) {
    return plain >= 0x05 && plain <= 0x07;
}

bool CarriesUnits(uint8_t plain) {
    return plain >= 0x09 && plain <= 0x0E;
}

}  // namespace

// Code 0x15 is split into the plain code 0x05 and the saved code 0x15. ConstructTD compares the
// two to tell whether an attribute follows in the record.
TDStandInNumericImp::TDStandInNumericImp(uint8_t savedCode)
    : m_plainCode(static_cast<uint8_t>(savedCode & ~kAttributeCodeBit)), m_savedCode(savedCode) {}

TDStandInNumericImp::TDStandInNumericImp(TDIter flat, uint32_t version)
    : TDStandInImp(flat, version), m_plainCode(0), m_savedCode(0) {}

// The raw pointer gives access to the class's own members while held owns the object, so each
// return either hands it on or frees it.
TDImpPtr TDStandInNumericImp::NewFromFlat(TDIter flat, uint32_t, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return nullptr;
    auto* td = new (std::nothrow) TDStandInNumericImp(flat, version);
    TDImpPtr held(td);
    if (!td)
        return held;
    uint8_t const code = FlatTDCode(inner);
    td->m_savedCode = code;
    td->m_plainCode = static_cast<uint8_t>(code & ~kAttributeCodeBit);
    // The attribute gets the flat descriptor with its typedef wrappers, as WriteFlatParts passes
    // the outer one when it writes. Without the attribute bit neither branch runs and the number
    // stays plain.
    if (code != td->m_plainCode && CarriesEnum(td->m_plainCode))
        td->m_enum = new (std::nothrow) TDEnumImp(flat);
    else if (code != td->m_plainCode && CarriesUnits(td->m_plainCode))
        td->m_units = new (std::nothrow) TDUnitsImp(flat);
    return held;
}

// The code follows from the attribute now held, not from the code the object was built with.
// Clearing the enumeration of a 0x16 turns it into 0x06, and an enumeration set on a 0x01 does not
// change its code.
TDTypeCode TDStandInNumericImp::GetTypeCode() const {
    bool const attribute = (m_enum && CarriesEnum(m_plainCode)) || (m_units && CarriesUnits(m_plainCode));
    return attribute ? m_plainCode | kAttributeCodeBit : m_plainCode;
}

// Only an attribute that the type code shows is written: the forms of a
// signed integer, say, hold no enumeration.
TDEnumImp const* TDStandInNumericImp::WrittenEnum() const {
    return CarriesEnum(m_plainCode) ? m_enum.get() : nullptr;
}

TDUnitsImp const* TDStandInNumericImp::WrittenUnits() const {
    return CarriesUnits(m_plainCode) ? m_units.get() : nullptr;
}

// Counts through WrittenEnum and WrittenUnits, the same tests WriteFlatParts uses, so the size
// covers exactly the attributes that are written.
uint32_t TDStandInNumericImp::GetFlatTDSize(uint32_t options) const {
    uint32_t size = TDImp::GetFlatTDSize(options);
    if (WrittenEnum())
        size += WrittenEnum()->GetFlatTDSize(options);
    if (WrittenUnits())
        size += WrittenUnits()->GetFlatTDSize(options);
    return size;
}

// Attributes are stored within the record and have no index of their own, so no bytes for other
// records arise here.
MgErr TDStandInNumericImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    int32_t record = 0;
    if (WrittenEnum())
        WrittenEnum()->GetFlatSizeForSaving(&record, writer, nullptr);
    if (WrittenUnits())
        WrittenUnits()->GetFlatSizeForSaving(&record, writer, nullptr);
    return FinishSavedSize(this, record, 0, size, writer, index);
}

// Takes in an attribute even where the type code hides it, because SameMembers compares it there
// too.
uint32_t TDStandInNumericImp::MembersHash(uint32_t common) const {
    uint32_t h = common;
    if (m_enum)
        h += m_enum->GetHashValue();
    if (m_units)
        h += m_units->GetHashValue();
    return h;
}

bool TDStandInNumericImp::SameMembers(TDStandInNumericImp const& o) const {
    auto same = [](auto const& a, auto const& b) { return a == b || (a && b && a->IsSameAs(*b)); };
    return m_plainCode == o.m_plainCode && same(m_enum, o.m_enum) && same(m_units, o.m_units);
}

// The new object gets the plain code. The attribute bit returns through GetTypeCode once
// CopyMembers has set the attribute.
TDImpPtr TDStandInNumericImp::NewInstance() const {
    return new (std::nothrow) TDStandInNumericImp(m_plainCode);
}

// Attributes follow the same choice as parts: cloned for a clone, otherwise replaced by their
// checked-in versions.
void TDStandInNumericImp::CopyMembers(TDStandInNumericImp& c, TDStandInCopy how) const {
    bool const clone = how == TDStandInCopy::kClone;
    c.m_enum = clone ? CloneEnum(m_enum.get()) : CheckInEnum(m_enum.get());
    c.m_units = clone ? CloneUnits(m_units.get()) : CheckInUnits(m_units.get());
}

void TDStandInNumericImp::WriteFlatParts(TDIter outer, TDIter, uint32_t options) const {
    if (WrittenEnum())
        WrittenEnum()->MakeFlatTD(outer, options);
    if (WrittenUnits())
        WrittenUnits()->MakeFlatTD(outer, options);
}

MgErr TDStandInNumericImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    MgErr err = mgNoErr;
    if (WrittenEnum())
        err = WrittenEnum()->FlattenTDPartsForSaving(writer);
    if (!err && WrittenUnits())
        err = WrittenUnits()->FlattenTDPartsForSaving(writer);
    return err;
}

MgErr TDStandInNumericImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    // Equal codes mean that the type word had no attribute bit, so nothing more of this record's
    // body is left to read.
    if (m_savedCode == m_plainCode)
        return mgNoErr;
    // An attribute that cannot be read is dropped.
    if (CarriesEnum(m_plainCode)) {
        TDEnumImpPtr e(new (std::nothrow) TDEnumImp);
        if (e && e->ConstructAttr(reader) == mgNoErr)
            m_enum = e;
    } else if (CarriesUnits(m_plainCode)) {
        TDUnitsImpPtr u(new (std::nothrow) TDUnitsImp);
        if (u && u->ConstructAttr(reader) == mgNoErr)
            m_units = u;
    }
    return mgNoErr;
}

int32_t TDStandInNumericImp::DataSizeCore(int32_t) const {
    return GetNumSize(m_plainCode);
}

// Another class gives 0, which here means no order between the two, not that they are equal.
int32_t TDStandInNumericImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInNumericImp>(other);
    if (!o)
        return 0;
    if (m_enum && o->m_enum)
        return m_enum->CompareForSorting(o->m_enum.get());
    if (m_units && o->m_units)
        return m_units->CompareForSorting(o->m_units.get());
    // Reached when the two do not hold the same kind of attribute. The one without any sorts
    // first: 0 - 1 = -1. An enumeration against units gives 1 - 1 = 0.
    return static_cast<int32_t>(HasEnum() || HasUnits()) - static_cast<int32_t>(o->HasEnum() || o->HasUnits());
}

void TDStandInNumericImp::CopyNumericData(void const* src, void* dst) const {
    MoveBlock(src, dst, static_cast<uint32_t>(DataSizeCore(0)));
}

// The enumeration is part of the hash, so the old hash must go. On a plain code outside 0x05 to
// 0x07 the enumeration is held and compared, but not written.
void TDStandInNumericImp::SetEnum(TDEnumImpPtr const& e) {
    InvalidateHash();
    m_enum = e;
}

void TDStandInNumericImp::SetUnits(TDUnitsImpPtr const& u) {
    InvalidateHash();
    m_units = u;
}

// Leaves -------------------------------------------------------------------

namespace {

// One bit for each question, so a kind can answer yes to several: 0x3F is a string base, a string
// and a substring, but not a string only.
enum LeafTrait : uint32_t {
    kVoidTrait = 1u << 0,
    kStringBaseTrait = 1u << 1,
    kStringTrait = 1u << 2,
    kStringOnlyTrait = 1u << 3,
    kSubStringTrait = 1u << 4,
    kPictTrait = 1u << 5,
    kPathTrait = 1u << 6,
    kTagTrait = 1u << 7,
    kBoolTrait = 1u << 8,
    kPStrTrait = 1u << 9,
    kCStrTrait = 1u << 10,
    kVariantTrait = 1u << 11,
    kSizedBlockTrait = 1u << 12,
    kBlockTrait = 1u << 13,
    kAlignedBlockTrait = 1u << 14,
    kPtrTrait = 1u << 15,
    kExtDataTrait = 1u << 16,
    kPolyVITrait = 1u << 17
};

// The datum is a pointer or handle.
constexpr int32_t kPointerDatum = -1;
// The datum size is the first field (blocks).
constexpr int32_t kSizeFromField = -2;

// One row describes a leaf completely: up to two fields with their widths in bytes, the datum size
// or one of the negative markers above, and the traits. An unused field has width 0, so the two
// widths can be added without looking at numFields.
struct LeafKind {
    uint8_t code;
    uint8_t numFields;
    uint8_t width[2];
    int32_t dataSize;
    uint32_t traits;
};

constexpr uint32_t kStringFamily = kStringBaseTrait;

// The widths serve both the flat and the saved form, so a change to a row changes both layouts.
// The void row has to stay first, since KindOf falls back to it.
constexpr LeafKind kLeafKinds[] = {
    {0x00, 0, {0, 0}, 0, kVoidTrait},
    {0x20, 0, {0, 0}, 2, kBoolTrait},
    {0x21, 0, {0, 0}, 1, kBoolTrait},
    {0x30, 1, {4, 0}, kPointerDatum, kStringFamily | kStringTrait | kStringOnlyTrait},
    {0x32, 1, {4, 0}, kPointerDatum, kStringFamily | kPathTrait},
    {0x33, 1, {4, 0}, kPointerDatum, kStringFamily | kPictTrait},
    {0x34, 0, {0, 0}, kPointerDatum, kCStrTrait},
    {0x35, 0, {0, 0}, kPointerDatum, kPStrTrait},
    {0x37, 2, {4, 2}, kPointerDatum, kStringFamily | kTagTrait},
    {0x3F, 1, {4, 0}, kPointerDatum, kStringFamily | kStringTrait | kSubStringTrait},
    {0x53, 0, {0, 0}, kPointerDatum, kVariantTrait},
    {0x60, 1, {4, 0}, kSizeFromField, kSizedBlockTrait | kBlockTrait},
    {0x63, 2, {4, 2}, kSizeFromField, kSizedBlockTrait | kAlignedBlockTrait},
    {0x80, 0, {0, 0}, kPointerDatum, kPtrTrait},
    {0x84, 1, {2, 0}, kPointerDatum, kExtDataTrait},
    {0xF2, 1, {4, 0}, 0, kPolyVITrait},
};

// An unknown code is treated as void: no fields, no data and no other trait.
LeafKind const& KindOf(uint8_t code) {
    for (LeafKind const& k : kLeafKinds) {
        if (k.code == code)
            return k;
    }
    return kLeafKinds[0];
}

constexpr uint8_t kTagCode = 0x37;
constexpr int32_t kUserDefinedTagKind = 5;
constexpr uint32_t kTagClassVersion = 0x08102000;
constexpr uint8_t kBooleanCode = 0x21;
constexpr uint8_t kBooleanU16Code = 0x20;
constexpr uint32_t kBooleanU16Style = kTDKindFlag16;
// The result bit of strings of other bounds and the option that ignores it.
constexpr int32_t kCmpStringBounds = 0x8;
constexpr int32_t kCmpStringBoundsIgnored = 0x10;
constexpr int32_t kOleVariantKind = 1;
constexpr int32_t kIDispatchKind = 2;
constexpr int32_t kIUnknownKind = 3;

// Widths other than 4 are read as 16 bits; the table uses just 4 and 2 for fields that exist.
int32_t ReadField(TDIter d, uint32_t off, uint8_t width) {
    return width == 4 ? GetALong(d.Ptr() + off) : GetAWord(d.Ptr() + off);
}

void WriteField(TDIter d, uint32_t off, uint8_t width, int32_t v) {
    if (width == 4)
        SetALong(d.Ptr() + off, v);
    else
        SetAWord(d.Ptr() + off, v);
}

}  // namespace

TDStandInLeafImp::TDStandInLeafImp(uint8_t code, int32_t field0, int32_t field1) : m_code(code) {
    m_fields[0] = field0;
    m_fields[1] = field1;
}

TDStandInLeafImp::TDStandInLeafImp(uint8_t code, TDIter flat, uint32_t version) : TDStandInImp(flat, version), m_code(code) {}

TDImpPtr TDStandInLeafImp::NewFromFlat(TDIter flat, uint32_t, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return nullptr;
    uint8_t const code = FlatTDCode(inner);
    auto* td = new (std::nothrow) TDStandInLeafImp(code, flat, version);
    TDImpPtr held(td);
    if (!td)
        return held;
    LeafKind const& kind = KindOf(code);
    uint32_t off = kFlatTDHeaderSize;
    // For a tag this reads the 32-bit size at offset 4 and the 16-bit kind at 8, and leaves off at
    // 10, where a class name would start.
    for (uint8_t i = 0; i < kind.numFields; ++i) {
        td->m_fields[i] = ReadField(inner, off, kind.width[i]);
        off += kind.width[i];
    }
    // Has to come after the loop, because HasClassName looks at the kind in m_fields[1].
    if (td->HasClassName(version))
        ReadFlatPadded(inner, off, &td->m_className);
    // The marker is looked up on the outermost header, typedef wrappers included, since
    // WriteFlatParts puts it there.
    if (code == kBooleanCode && (FlatTDFlags(FlatTDWhole(flat)) & kFlatFlagEphemeral))
        td->m_flags |= kTDKindFlag2;
    return held;
}

TDImpPtr TDStandInLeafImp::NewVariableString() {
    return new (std::nothrow) TDStandInLeafImp(0x30, -1);
}

// Three conditions: the tag code, kind 5, and a version from 0x08102000 on, where version 0 also
// passes. Sizing, writing and reading ask this same test, and if one of them used another the
// fields after the name would shift.
bool TDStandInLeafImp::HasClassName(uint32_t version) const {
    return m_code == kTagCode && m_fields[1] == kUserDefinedTagKind && (version == 0 || version >= kTagClassVersion);
}

// A 0x21 with the 16-bit style reports itself as 0x20 while m_code stays 0x21, so clearing the
// style restores the old code.
TDTypeCode TDStandInLeafImp::GetTypeCode() const {
    return m_code == kBooleanCode && (m_flags & kBooleanU16Style) ? kBooleanU16Code : m_code;
}

uint32_t TDStandInLeafImp::GetFlatTDSize(uint32_t options) const {
    LeafKind const& kind = KindOf(m_code);
    // Adding both widths fits all rows: a tag adds 4 + 2, a string 4 + 0, a Boolean nothing.
    uint32_t size = TDImp::GetFlatTDSize(options) + kind.width[0] + kind.width[1];
    if (HasClassName(options))
        size += PaddedSize(m_className);
    return size;
}

MgErr TDStandInLeafImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    LeafKind const& kind = KindOf(m_code);
    int32_t record = kind.width[0] + kind.width[1];
    if (HasClassName(writer->GetVersion()))
        record += static_cast<int32_t>(PaddedSize(m_className));
    return FinishSavedSize(this, record, 0, size, writer, index);
}

// The second field is shifted so that the same numbers in swapped fields do not add up alike:
// fields 1 and 0 add 1, fields 0 and 1 add 65536.
uint32_t TDStandInLeafImp::MembersHash(uint32_t common) const {
    return common + static_cast<uint32_t>(m_fields[0]) + (static_cast<uint32_t>(m_fields[1]) << 16) +
           PStrHash(m_className);
}

bool TDStandInLeafImp::SameMembers(TDStandInLeafImp const& o) const {
    return m_code == o.m_code && m_fields[0] == o.m_fields[0] && m_fields[1] == o.m_fields[1] &&
           m_className == o.m_className;
}

TDImpPtr TDStandInLeafImp::NewInstance() const {
    return new (std::nothrow) TDStandInLeafImp(m_code);
}

// A leaf has no parts, so a clone and an interned copy take over the same members and the mode is
// not used.
void TDStandInLeafImp::CopyMembers(TDStandInLeafImp& c, TDStandInCopy) const {
    std::copy(std::begin(m_fields), std::end(m_fields), c.m_fields);
    c.m_className = m_className;
}

void TDStandInLeafImp::WriteFlatParts(TDIter outer, TDIter d, uint32_t options) const {
    LeafKind const& kind = KindOf(m_code);
    uint32_t off = kFlatTDHeaderSize;
    for (uint8_t i = 0; i < kind.numFields; ++i) {
        WriteField(d, off, kind.width[i], m_fields[i]);
        off += kind.width[i];
    }
    if (HasClassName(options))
        WriteFlatPadded(d, off, m_className);
    // The Boolean's marker shares the flat flag of the ephemeral bit, on
    // the outermost header.
    if (m_code == kBooleanCode && (m_flags & kTDKindFlag2))
        outer.Ptr()[2] |= kFlatFlagEphemeral;
}

MgErr TDStandInLeafImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    LeafKind const& kind = KindOf(m_code);
    // For tags and external data these are the fields the factory reads back as the selector: 32
    // bits then 16 for a tag, 16 bits for external data. Their order and widths must match
    // ReadSavedSelector.
    for (uint8_t i = 0; i < kind.numFields; ++i) {
        if (kind.width[i] == 4)
            writer->WriteI32(m_fields[i]);
        else
            writer->WriteI16(static_cast<int16_t>(m_fields[i]));
    }
    if (HasClassName(writer->GetVersion()))
        WriteSavedPadded(writer, m_className);
    return mgNoErr;
}

MgErr TDStandInLeafImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    // The factory reads the fields of tags and external data itself.
    if (m_code == kTagCode) {
        // The reader already stands behind the size and the kind, and m_fields[1] was set by the
        // constructor, so the version test can decide whether a name follows.
        if (HasClassName(reader->GetVersion()))
            ReadSavedPadded(reader, &m_className);
        return mgNoErr;
    }
    if (m_code == 0x84)
        return mgNoErr;
    LeafKind const& kind = KindOf(m_code);
    // The loop reads what FlattenTDPartsForSaving wrote, field by field and with the same widths.
    for (uint8_t i = 0; i < kind.numFields; ++i)
        m_fields[i] = kind.width[i] == 4 ? reader->ReadI32() : reader->ReadI16();
    return mgNoErr;
}

int32_t TDStandInLeafImp::DataSizeCore(int32_t) const {
    int32_t const size = KindOf(m_code).dataSize;
    if (size == kPointerDatum)
        return kPointerSize;
    if (size == kSizeFromField)
        return m_fields[0];
    // Asks GetTypeCode and not m_code, so a 0x21 switched to the 16-bit style takes 2 bytes where
    // its table row says 1.
    return GetTypeCode() == kBooleanU16Code ? 2 : size;
}

int32_t TDStandInLeafImp::GetAlignment(int32_t n) const {
    // This kind carries its own alignment in the second field, next to the size in the first.
    if (m_code == 0x63)
        return m_fields[1];
    return TDImp::GetAlignment(n);
}

int32_t TDStandInLeafImp::DataShape(ShapeType) const {
    return IsStringBase() || IsCStr() || IsPStr() ? 2 : 0;
}

int32_t TDStandInLeafImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    auto const* o = AsSame<TDStandInLeafImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    // The first field of the string family is left out here because a different bound is no
    // different type. The second field counts for all, so two tags of different kinds do differ.
    if (m_fields[1] != o->m_fields[1] || (!IsStringBase() && m_fields[0] != o->m_fields[0]))
        return kCmpTypeDiffers;
    // Strings of other bounds still take each other's data.
    bool const boundsDiffer = IsStringBase() && m_fields[0] != o->m_fields[0];
    // Bounds -1 and 20 give 0x8, or 0 when the options contain 0x10.
    return boundsDiffer && !(options & kCmpStringBoundsIgnored) ? kCmpStringBounds : 0;
}

int32_t TDStandInLeafImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInLeafImp>(other);
    if (!o)
        return 0;
    for (int i = 0; i < 2; ++i) {
        // Compared with < and not subtracted, since the difference of two 32-bit fields can
        // overflow.
        if (m_fields[i] != o->m_fields[i])
            return m_fields[i] < o->m_fields[i] ? -1 : 1;
    }
    return PStrOrder(m_className, o->m_className);
}

// Each query looks up the row of m_code and ignores the flags. IsBool therefore holds for 0x20 and
// 0x21 alike, and telling the 16-bit style apart takes IsBoolU16.
#define STANDIN_LEAF_TRAIT(name, trait) \
    bool TDStandInLeafImp::name() const { return (KindOf(m_code).traits & (trait)) != 0; }
STANDIN_LEAF_TRAIT(IsVoid, kVoidTrait)
STANDIN_LEAF_TRAIT(IsStringBase, kStringBaseTrait)
STANDIN_LEAF_TRAIT(IsString, kStringTrait)
STANDIN_LEAF_TRAIT(IsStringOnly, kStringOnlyTrait)
STANDIN_LEAF_TRAIT(IsSubStringOnly, kSubStringTrait)
STANDIN_LEAF_TRAIT(IsPict, kPictTrait)
STANDIN_LEAF_TRAIT(IsPath, kPathTrait)
STANDIN_LEAF_TRAIT(IsTag, kTagTrait)
STANDIN_LEAF_TRAIT(IsBool, kBoolTrait)
STANDIN_LEAF_TRAIT(IsPStr, kPStrTrait)
STANDIN_LEAF_TRAIT(IsCStr, kCStrTrait)
STANDIN_LEAF_TRAIT(IsZbVariant, kVariantTrait)
STANDIN_LEAF_TRAIT(IsSizedBlock, kSizedBlockTrait)
STANDIN_LEAF_TRAIT(IsBlock, kBlockTrait)
STANDIN_LEAF_TRAIT(IsAlignedBlock, kAlignedBlockTrait)
STANDIN_LEAF_TRAIT(IsPtr, kPtrTrait)
STANDIN_LEAF_TRAIT(IsExtData, kExtDataTrait)
STANDIN_LEAF_TRAIT(IsPolyVI, kPolyVITrait)
#undef STANDIN_LEAF_TRAIT

bool TDStandInLeafImp::IsUserDefinedTag() const {
    return m_code == kTagCode && m_fields[1] == kUserDefinedTagKind;
}

bool TDStandInLeafImp::IsBoolU16() const {
    return GetTypeCode() == kBooleanU16Code;
}

bool TDStandInLeafImp::IsOleVariant() const {
    return IsExtData() && m_fields[0] == kOleVariantKind;
}

bool TDStandInLeafImp::IsIDispatch() const {
    return IsExtData() && m_fields[0] == kIDispatchKind;
}

bool TDStandInLeafImp::IsIUnknown() const {
    return IsExtData() && m_fields[0] == kIUnknownKind;
}

// This flag is what WriteFlatParts turns into the marker on the outermost flat header of a
// Boolean.
void TDStandInLeafImp::SetMarked(int32_t on) {
    InvalidateHash();
    m_flags = on ? m_flags | kTDKindFlag2 : m_flags & ~kTDKindFlag2;
}

// The flag is kept on any leaf, but it changes the type code and the data size for code 0x21
// alone.
void TDStandInLeafImp::SetU16Style(int32_t on) {
    InvalidateHash();
    m_flags = on ? m_flags | kBooleanU16Style : m_flags & ~kBooleanU16Style;
}

// Containers of one element ---------------------------------------------------

namespace {

constexpr uint8_t kRepeatedBlockCode = 0x64;
constexpr uint8_t kPtrToCode = 0x83;

bool IsArrayCode(uint8_t code) {
    return code == 0x40 || code == 0x41 || code == 0x4F;
}

// Traverse of a descriptor with one optional part.
int32_t TraverseWithPart(TDImp* td, TDImpPtr const& part, TDVisitor visit, void* context,
                         TDRecursePredicate recurse) {
    // A visitor's 0 goes on into the part. Its -1 stops the descent here but is reported as 0, so
    // that the walk goes on elsewhere. Any other value is passed up and ends the whole walk.
    int32_t r = visit(td, context);
    if (r == 0 && part && recurse(td))
        r = part->Traverse(visit, context, recurse);
    return r == -1 ? 0 : r;
}

}  // namespace

// A new array starts with one dimension of -1, which GetFixedSizeProduct treats as not fixed. The
// other codes have no dimensions.
TDStandInSingleImp::TDStandInSingleImp(uint8_t code) : m_code(code) {
    if (IsArrayCode(code))
        m_dims.assign(1, -1);
}

TDStandInSingleImp::TDStandInSingleImp(uint8_t code, TDIter flat, uint32_t version)
    : TDStandInImp(flat, version), m_code(code) {}

// An array of two dimensions has its element at 6 + 4 * 2 = 14: the header, a 16-bit count and two
// 32-bit sizes. A repeated block has a 16-bit count before it, and the other codes start it right
// after the header. The answer depends on m_dims, so these must be filled first.
uint32_t TDStandInSingleImp::EltOffset() const {
    if (IsArrayCode(m_code))
        return 6 + 4 * static_cast<uint32_t>(m_dims.size());
    return m_code == kRepeatedBlockCode ? 6 : 4;
}

TDImpPtr TDStandInSingleImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    auto* s = new (std::nothrow) TDStandInSingleImp(FlatTDCode(inner), flat, version);
    TDImpPtr held(s);
    if (!s)
        return held;
    try {
        // The dimensions have to be in place before EltOffset is asked below.
        if (IsArrayCode(s->m_code)) {
            auto const n = static_cast<uint32_t>(GetAWord(inner.Ptr() + 4));
            for (uint32_t i = 0; i < n; ++i)
                s->m_dims.push_back(GetALong(inner.Ptr() + 6 + 4 * i));
        }
    } catch (std::bad_alloc const&) {
        return TDImpPtr();
    }
    if (s->m_code == kRepeatedBlockCode)
        s->m_count = U16At(inner, 4);
    uint32_t const off = s->EltOffset();
    // An element that is not there is accepted and leaves m_elt null. One that is there but cannot
    // be built fails the whole descriptor.
    if (FlatTDWhole(inner.Advance(off))) {
        s->m_elt = BuildPart(inner, off, options, version);
        if (!s->m_elt)
            return TDImpPtr();
    }
    return held;
}

uint32_t TDStandInSingleImp::GetFlatTDSize(uint32_t options) const {
    uint32_t const parts = EltOffset() - kFlatTDHeaderSize;
    return AddSize(TDImp::GetFlatTDSize(options) + parts, FlatSize(m_elt, options));
}

MgErr TDStandInSingleImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    int32_t record = 0;
    // The saved form differs from the flat one: a repeated block's count takes 4 bytes here and 2
    // there. An array of two dimensions adds 2 + 8 = 10 bytes, and the element adds its index
    // field below.
    if (IsArrayCode(m_code))
        record = 2 + 4 * static_cast<int32_t>(m_dims.size());
    else if (m_code == kRepeatedBlockCode)
        record = 4;
    int32_t others = 0;
    if (m_elt) {
        if (MgErr err = SizePart(m_elt, writer, &record, &others))
            return err;
    }
    return FinishSavedSize(this, record, others, size, writer, index);
}

uint32_t TDStandInSingleImp::MembersHash(uint32_t common) const {
    uint32_t h = common + PartHash(m_elt) + m_count;
    // Rotating by the position makes the order count, so that dimensions {2, 3} and {3, 2} mix
    // differently.
    for (size_t i = 0; i < m_dims.size(); ++i)
        h = TDUtilityRotateLeft(h + static_cast<uint32_t>(m_dims[i]), static_cast<uint32_t>(i + 1));
    return h;
}

bool TDStandInSingleImp::SameMembers(TDStandInSingleImp const& o) const {
    return m_dims == o.m_dims && m_count == o.m_count && SamePart(m_elt, o.m_elt);
}

TDImpPtr TDStandInSingleImp::NewInstance() const {
    return new (std::nothrow) TDStandInSingleImp(m_code);
}

void TDStandInSingleImp::CopyMembers(TDStandInSingleImp& c, TDStandInCopy how) const {
    c.m_dims = m_dims;
    c.m_count = m_count;
    c.m_elt = CopyPart(m_elt, how);
}

void TDStandInSingleImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    if (IsArrayCode(m_code)) {
        SetAWord(d.Ptr() + 4, static_cast<int32_t>(m_dims.size()));
        for (size_t i = 0; i < m_dims.size(); ++i)
            SetALong(d.Ptr() + 6 + 4 * i, m_dims[i]);
    } else if (m_code == kRepeatedBlockCode) {
        SetAWord(d.Ptr() + 4, static_cast<int32_t>(m_count));
    }
    if (m_elt)
        m_elt->MakeFlatTD(d.Advance(EltOffset()), 0, options);
}

// The element must have its record, and so its index, before this record is written; otherwise
// WritePartIndex would find no index to refer to.
MgErr TDStandInSingleImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    if (MgErr err = WritePartFirst(m_elt, writer))
        return err;
    return TDImp::FlattenTDForSaving(writer, index);
}

// The answer is that of the element index. Errors of the single writes before it stay in the
// writer, which then ignores later writes, so the caller learns of them through GetError.
MgErr TDStandInSingleImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    if (IsArrayCode(m_code)) {
        writer->WriteI16(static_cast<int16_t>(m_dims.size()));
        for (int32_t dim : m_dims)
            writer->WriteI32(dim);
    } else if (m_code == kRepeatedBlockCode) {
        writer->WriteU32(m_count);
    }
    return WritePartIndex(m_elt, writer);
}

MgErr TDStandInSingleImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    if (IsArrayCode(m_code)) {
        int32_t const n = reader->ReadI16();
        if (n < 0)
            return bogusError;
        // Drops the dimension of -1 that the constructor put in.
        m_dims.clear();
        try {
            // A failed reader answers 0 for each value, so the loop stops on its error and does
            // not fill the list with zeros up to the claimed count.
            for (int32_t i = 0; i < n && !reader->GetError(); ++i)
                m_dims.push_back(reader->ReadI32());
        } catch (std::bad_alloc const&) {
            return mFullErr;
        }
    } else if (m_code == kRepeatedBlockCode) {
        m_count = reader->ReadU32();
    }
    m_elt = reader->ReadTDRef();
    // A saved record must have an element, unlike a flat descriptor, which may end without one.
    return m_elt ? mgNoErr : bogusError;
}

int32_t TDStandInSingleImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    // The bytes passed over here must be exactly those FlattenTDPartsForSaving puts before the
    // element index: 4 for each dimension after the 16-bit count, or the 4 of a repeated block's
    // count. With any other step ConvertIndex would take the wrong bytes for an index.
    if (IsArrayCode(m_code)) {
        int32_t const n = helper->ReadI16();
        if (n < 0)
            helper->Fail();
        else
            helper->Advance(4u * static_cast<uint32_t>(n));
    } else if (m_code == kRepeatedBlockCode) {
        helper->Advance(4);
    }
    return helper->Failed() ? 0 : helper->ConvertIndex();
}

int32_t TDStandInSingleImp::DataSizeCore(int32_t n) const {
    // The datum is a handle or pointer whatever the element is, so the element is not asked.
    if (IsArrayCode(m_code) || m_code == kPtrToCode)
        return kPointerSize;
    if (!m_elt || IsVoidBlock())
        return 0;
    int32_t const elt = m_elt->DataSizeCore(n);
    // A block of 3 elements of 4 bytes takes 12.
    return IsRepeatedBlock() ? static_cast<int32_t>(m_count * static_cast<uint32_t>(elt)) : elt;
}

int32_t TDStandInSingleImp::GetAlignment(int32_t n) const {
    if (IsArrayCode(m_code) || m_code == kPtrToCode)
        return kPointerSize;
    return m_elt && !IsVoidBlock() ? m_elt->GetAlignment(n) : 1;
}

int32_t TDStandInSingleImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    auto const* o = AsSame<TDStandInSingleImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    // Just the number of dimensions counts here, not their sizes: {3} and {-1} still match.
    // SameMembers is stricter and compares the sizes as well.
    if (m_dims.size() != o->m_dims.size() || m_count != o->m_count)
        return kCmpTypeDiffers;
    if (!m_elt || !o->m_elt)
        return m_elt == o->m_elt ? 0 : kCmpTypeDiffers;
    return PartCmp(m_elt, o->m_elt, options);
}

int32_t TDStandInSingleImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInSingleImp>(other);
    if (!o)
        return 0;
    // Dimension lists are ordered like words: {2, 9} comes before {3}, and {2} before {2, 9}.
    if (m_dims != o->m_dims)
        return m_dims < o->m_dims ? -1 : 1;
    if (m_count != o->m_count)
        return m_count < o->m_count ? -1 : 1;
    return PartOrder(m_elt, o->m_elt);
}

int32_t TDStandInSingleImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    return TraverseWithPart(this, m_elt, visit, context, recurse);
}

int32_t TDStandInSingleImp::GetFixedSizeProduct() const {
    if (!IsArrayCode(m_code))
        return -1;
    // {3, 4} gives 12. One negative dimension makes the whole answer -1, also when another is 0
    // and stands after it. The product is formed unsigned and starts at 1.
    uint32_t product = 1;
    for (int32_t dim : m_dims) {
        if (dim < 0)
            return -1;
        product *= static_cast<uint32_t>(dim);
    }
    return static_cast<int32_t>(product);
}

bool TDStandInSingleImp::IsArrayBase() const {
    return IsArrayCode(m_code);
}

// Narrower than IsArrayBase, which takes in code 0x41 too.
bool TDStandInSingleImp::IsArray() const {
    return m_code == 0x40 || m_code == 0x4F;
}

bool TDStandInSingleImp::IsArrayOnly() const {
    return m_code == 0x40;
}

bool TDStandInSingleImp::IsSubArrayOnly() const {
    return m_code == 0x4F;
}

bool TDStandInSingleImp::IsArrayDataPtr() const {
    return m_code == 0x41;
}

void TDStandInSingleImp::SetElt(TDImpPtr const& elt) {
    InvalidateHash();
    m_elt = elt;
}

void TDStandInSingleImp::SetDims(std::vector<int32_t> const& dims) {
    InvalidateHash();
    m_dims = dims;
}

void TDStandInSingleImp::SetCount(uint32_t count) {
    InvalidateHash();
    m_count = count;
}

// Containers of an element list -------------------------------------------------

namespace {

// The header flags of a function ride in the low nibble of its flag byte.
constexpr uint16_t kHeaderFlagsMask = 0x0F00;
// A time word travels as a small flat descriptor: two bytes of size, the flag byte, the code 0xF2
// and four bytes of value, 8 in all. Readers that walk the descriptor can step over it by its
// size.
constexpr uint32_t kTimeStampItemSize = 8;
constexpr uint8_t kTimeStampItemCode = 0xF2;
// The thrall section of saved functions: from this version on, and values
// stored plus one from this one on.
constexpr uint32_t kThrallSectionVersion = 0x08006014;
constexpr uint32_t kThrallPlusOneVersion = 0x0820600F;
constexpr uint16_t kMaxThrallValue = 255;
// Function comparison: bits of the result and options.
constexpr int32_t kCmpCountDiffers = 0x1000;
constexpr int32_t kCmpSignatureDiffers = 0x2000;
constexpr int32_t kCmpLooseSignature = 0x20;
constexpr uint16_t kLooseThrallBits = 0x9100;
constexpr int32_t kCmpEltOptionsCleared = 0x400000 | 0x40000;
constexpr int32_t kCmpStopBits = 0x1340;

}  // namespace

TDStandInMultiImp::TDStandInMultiImp(uint8_t code) : m_code(code) {}

// A constructor cannot answer failure by itself, so it reports through ok, which the caller must
// test before it uses the object. The bytes must have passed ValidInner, as the offsets here are
// not checked again.
TDStandInMultiImp::TDStandInMultiImp(uint8_t code, TDIter flat, uint32_t options, uint32_t version, bool* ok)
    : TDStandInImp(flat, version), m_code(code) {
    TDIter const d = SkipTypedefWrappers(flat);
    uint32_t const n = U16At(d, 4);
    uint32_t off = 6;
    try {
        if (IsFunction()) {
            // The flag byte's ephemeral bit is the function's header flag 0x200.
            m_flags &= ~kTDEphemeral;
            // The flag byte moves up by eight bits and the mask keeps its low nibble: 0x42 becomes
            // 0x4200 and then 0x0200.
            m_headerFlags = static_cast<uint16_t>((FlatTDFlags(d) << 8) & kHeaderFlagsMask);
            m_sigFlags = static_cast<uint16_t>(U16At(d, 6));
            // One 16-bit word for each element, held in front of the elements. From here on entry
            // i of m_thrall belongs to element i.
            for (uint32_t i = 0; i < n; ++i)
                m_thrall.push_back(static_cast<uint16_t>(U16At(d, 8 + 2 * i)));
            // The elements start after the count, the signature flags and the words: for 3
            // elements at 8 + 6 = 14.
            off = 8 + 2 * n;
        }
        for (uint32_t i = 0; i < n; ++i) {
            TDImpPtr elt = BuildPart(d, off, options, version);
            if (!elt) {
                *ok = false;
                return;
            }
            m_elts.push_back(elt);
            off = After(d, off);
        }
    } catch (std::bad_alloc const&) {
        *ok = false;
        return;
    }
    // The time items follow the last element. A missing, short or differently coded item ends the
    // loop and leaves the remaining words at their initial values; the descriptor is accepted all
    // the same.
    for (uint32_t& word : m_time) {
        TDIter item = FlatTDWhole(d.Advance(off));
        if (!HasTimeStamp() || !item || FlatTDCode(item) != kTimeStampItemCode || item.Avail() < kTimeStampItemSize)
            break;
        word = static_cast<uint32_t>(GetALong(item.Ptr() + 4));
        off += item.Avail();
    }
    *ok = true;
}

// When ok stays false, the half-filled object is freed with td and the caller gets null.
TDImpPtr TDStandInMultiImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    bool ok = false;
    TDImpPtr td(new (std::nothrow) TDStandInMultiImp(FlatTDCode(inner), flat, options, version, &ok));
    return ok ? td : TDImpPtr();
}

uint32_t TDStandInMultiImp::GetFlatTDSize(uint32_t options) const {
    uint32_t size = TDImp::GetFlatTDSize(options) + 2;
    // The function's extra bytes: 2 for the signature flags, 2 for each word of m_thrall and 16
    // for the two time items. This matches WriteFlatParts as long as m_thrall has one entry per
    // element.
    if (IsFunction())
        size += 2 + 2 * static_cast<uint32_t>(m_thrall.size()) + (HasTimeStamp() ? 2 * kTimeStampItemSize : 0);
    for (TDImpPtr const& elt : m_elts) {
        size = AddSize(size, FlatSize(elt, options));
        // At the cap the answer can no longer change, so the remaining elements need not be sized.
        if (size >= kTooBig)
            break;
    }
    return size;
}

uint32_t TDStandInMultiImp::ThrallTotal() const {
    // Starts with one terminating zero byte for each element, then adds a byte per value. Three
    // elements, the first with the values 4 and 7, give 3 + 2 = 5. Lists of keys beyond the
    // elements are not written and so not counted.
    uint32_t total = static_cast<uint32_t>(m_elts.size());
    for (auto const& [key, values] : m_thrallMap) {
        if (key < m_elts.size())
            total += static_cast<uint32_t>(values.size());
    }
    return total;
}

uint32_t TDStandInMultiImp::ThrallSavedSize() const {
    // The 16-bit total is always there; without lists it is 0 and nothing follows. The example of
    // 5 bytes above takes 7.
    return m_thrallMap.empty() || m_elts.empty() ? 2 : 2u + ThrallTotal();
}

MgErr TDStandInMultiImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    // The count is stored as an index field, so its own width grows with the number of elements.
    int32_t record = TDIndexFieldSize(static_cast<int32_t>(m_elts.size()));
    int32_t others = 0;
    for (TDImpPtr const& elt : m_elts) {
        if (!elt)
            continue;
        if (MgErr err = SizePart(elt, writer, &record, &others))
            return err;
    }
    // The 4 are the two 16-bit flag words, and the 8 the two time words, which the saved form
    // holds without the item headers of the flat form.
    if (IsFunction())
        record += 4 + 2 * static_cast<int32_t>(m_thrall.size()) + static_cast<int32_t>(ThrallSavedSize()) +
                  (HasTimeStamp() ? 8 : 0);
    return FinishSavedSize(this, record, others, size, writer, index);
}

uint32_t TDStandInMultiImp::MembersHash(uint32_t common) const {
    uint32_t h = common;
    // A plain sum, so the order of the elements does not show in the hash; SameMembers tells such
    // descriptors apart. What follows is mixed with a growing rotation, and there the position
    // counts.
    for (TDImpPtr const& elt : m_elts)
        h += PartHash(elt);
    h = TDUtilityRotateLeft(h, 1) + m_sigFlags + m_headerFlags + m_time[0] + m_time[1];
    uint32_t k = 0;
    for (uint16_t e : m_thrall)
        h = TDUtilityRotateLeft(h + e, ++k);
    for (auto const& [key, values] : m_thrallMap) {
        h = TDUtilityRotateLeft(h + key, ++k);
        for (uint16_t v : values)
            h = TDUtilityRotateLeft(h + v, ++k);
    }
    return h;
}

bool TDStandInMultiImp::SameMembers(TDStandInMultiImp const& o) const {
    // The cheap members come first, and the equal element counts tested here are what allows the
    // loop below to index both lists with one i.
    if (m_elts.size() != o.m_elts.size() || m_sigFlags != o.m_sigFlags || m_headerFlags != o.m_headerFlags ||
        m_thrall != o.m_thrall || m_thrallMap != o.m_thrallMap || !std::equal(m_time, m_time + 2, o.m_time))
        return false;
    for (size_t i = 0; i < m_elts.size(); ++i) {
        if (!SamePart(m_elts[i], o.m_elts[i]))
            return false;
    }
    return true;
}

TDImpPtr TDStandInMultiImp::NewInstance() const {
    return new (std::nothrow) TDStandInMultiImp(m_code);
}

void TDStandInMultiImp::CopyMembers(TDStandInMultiImp& c, TDStandInCopy how) const {
    c.m_sigFlags = m_sigFlags;
    c.m_headerFlags = m_headerFlags;
    c.m_thrall = m_thrall;
    std::copy(m_time, m_time + 2, c.m_time);
    c.m_thrallMap = m_thrallMap;
    // The target's list is emptied before the copies are appended, so its elements end up at the
    // same indices as here and stay matched to m_thrall.
    c.m_elts.clear();
    for (TDImpPtr const& elt : m_elts)
        c.m_elts.push_back(CopyPart(elt, how));
}

void TDStandInMultiImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    uint32_t const n = static_cast<uint32_t>(m_elts.size());
    SetAWord(d.Ptr() + 4, static_cast<int32_t>(n));
    uint32_t off = 6;
    if (IsFunction()) {
        // The bits go back into the low nibble of the flag byte, 0x0200 becoming 0x02. They are
        // combined with OR so that the flags already in that byte stay.
        d.Ptr()[2] |= static_cast<uint8_t>(m_headerFlags >> 8);
        SetAWord(d.Ptr() + 6, m_sigFlags);
        // One word is written for each element even when m_thrall is shorter, because the reader
        // finds the elements at 8 + 2 * n.
        for (uint32_t i = 0; i < n; ++i)
            SetAWord(d.Ptr() + 8 + 2 * i, i < m_thrall.size() ? m_thrall[i] : 0);
        off = 8 + 2 * n;
    }
    for (TDImpPtr const& elt : m_elts) {
        // The offset moves on by the size found in the bytes just written, and stays put when
        // nothing was written, so the next element leaves no gap.
        if (elt && elt->MakeFlatTD(d.Advance(off), 0, options))
            off = After(d, off);
    }
    if (IsFunction() && HasTimeStamp()) {
        for (uint32_t word : m_time) {
            SetAWord(d.Ptr() + off, kTimeStampItemSize);
            d.Ptr()[off + 3] = kTimeStampItemCode;
            SetALong(d.Ptr() + off + 4, static_cast<int32_t>(word));
            off += kTimeStampItemSize;
        }
    }
}

MgErr TDStandInMultiImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    // All the elements get their records before the container's own, since that holds nothing but
    // their indices.
    for (TDImpPtr const& elt : m_elts) {
        if (MgErr err = WritePartFirst(elt, writer))
            return err;
    }
    return TDImp::FlattenTDForSaving(writer, index);
}

MgErr TDStandInMultiImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteTDIndex(static_cast<int32_t>(m_elts.size()));
    MgErr err = mgNoErr;
    // A failed element does not stop the writing; the first error is kept and returned at the end.
    for (TDImpPtr const& elt : m_elts) {
        if (MgErr e = WritePartIndex(elt, writer); e && !err)
            err = e;
    }
    // A cluster's record ends with the element indices; the rest belongs to functions.
    if (!IsFunction())
        return err;
    writer->WriteI16(static_cast<int16_t>(m_headerFlags));
    writer->WriteI16(static_cast<int16_t>(m_sigFlags));
    for (size_t i = 0; i < m_elts.size(); ++i)
        writer->WriteI16(static_cast<int16_t>(i < m_thrall.size() ? m_thrall[i] : 0));
    if (m_thrallMap.empty() || m_elts.empty()) {
        writer->WriteU16(0);
    } else {
        writer->WriteU16(static_cast<uint16_t>(ThrallTotal()));
        for (size_t i = 0; i < m_elts.size(); ++i) {
            auto const found = m_thrallMap.find(static_cast<uint16_t>(i));
            if (found != m_thrallMap.end()) {
                // Storing v + 1 keeps the value 0 apart from the zero that ends the list: the
                // values 4 and 7 are written as 5, 8, 0. An element without values writes just the
                // 0.
                for (uint16_t v : found->second)
                    writer->WriteU8(static_cast<uint8_t>(v + 1));
            }
            writer->WriteU8(0);
        }
    }
    if (HasTimeStamp()) {
        writer->WriteU32(m_time[0]);
        writer->WriteU32(m_time[1]);
    }
    return err;
}

MgErr TDStandInMultiImp::ReadThralls(TDDataReader* reader) {
    uint32_t const version = reader->GetVersion();
    // Records of this version and older have no such section, so nothing may be consumed for them.
    if (version <= kThrallSectionVersion)
        return mgNoErr;
    uint16_t const total = reader->ReadU16();
    if (!total)
        return mgNoErr;
    uint16_t count = 0;
    for (size_t i = 0; i < m_elts.size() && !reader->GetError(); ++i) {
        // Each element's list runs up to its zero byte. The error test in the loop condition also
        // ends it, since a failed reader answers 0. The count takes in the terminators, as the
        // stored total does.
        for (uint8_t b = reader->ReadU8(); !reader->GetError(); b = reader->ReadU8()) {
            ++count;
            if (!b)
                break;
            AddThrall(static_cast<uint16_t>(i), static_cast<uint16_t>(version > kThrallPlusOneVersion ? b - 1 : b));
        }
    }
    // The total is compared afterwards and a difference is just logged; the lists are delimited by
    // their zero bytes, not by the total.
    if (version > kThrallPlusOneVersion && count != total)
        DebugStream("typedesc/TDFunction", __LINE__, _rcsid_, kDWarn)
            << "How could we have read more bytes than the size of the thrall map?";
    return mgNoErr;
}

MgErr TDStandInMultiImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    // The elements are appended without clearing the list, so the method expects a newly made
    // object. A reference that cannot be resolved ends the read with mgArgErr.
    int32_t const n = reader->ReadFlatTypeIndex();
    try {
        for (int32_t i = 0; i < n && !reader->GetError(); ++i) {
            TDImpPtr elt = reader->ReadTDRef();
            if (!elt)
                return mgArgErr;
            m_elts.push_back(elt);
        }
        if (!IsFunction())
            return mgNoErr;
        // Read in the order FlattenTDPartsForSaving writes: header flags, signature flags, a word
        // per element, the lists, then the time. The mask drops bits that do not belong to the
        // header flags.
        m_headerFlags = static_cast<uint16_t>(reader->ReadI16()) & kHeaderFlagsMask;
        m_sigFlags = static_cast<uint16_t>(reader->ReadI16());
        for (size_t i = 0; i < m_elts.size() && !reader->GetError(); ++i)
            m_thrall.push_back(static_cast<uint16_t>(reader->ReadI16()));
        if (MgErr err = ReadThralls(reader))
            return err;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    if (HasTimeStamp()) {
        m_time[0] = reader->ReadU32();
        m_time[1] = reader->ReadU32();
    }
    return mgNoErr;
}

// The element indices; the parts of a function after them hold none.
int32_t TDStandInMultiImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    int32_t const n = helper->ReadIndex(false, nullptr, true);
    int32_t appended = 0;
    for (int32_t i = 0; i < n && !helper->Failed(); ++i)
        appended += helper->ConvertIndex();
    return helper->Failed() ? 0 : appended;
}

int32_t TDStandInMultiImp::DataSizeCore(int32_t n) const {
    // A function has no datum of its own, so its size is 0, and its alignment below stays at 1.
    return IsFunction() ? 0 : LayoutSize(m_elts, n, nullptr);
}

int32_t TDStandInMultiImp::GetAlignment(int32_t n) const {
    int32_t alignment = 1;
    if (!IsFunction())
        LayoutSize(m_elts, n, &alignment);
    return alignment;
}

int32_t TDStandInMultiImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    auto const* o = AsSame<TDStandInMultiImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    if (IsClust()) {
        if (m_elts.size() != o->m_elts.size())
            return kCmpTypeDiffers;
        // The answers of all elements are joined with OR, so one cluster comparison can report
        // several differences at once, such as 0x8 from one element and 0 from the others.
        int32_t r = 0;
        for (size_t i = 0; i < m_elts.size(); ++i)
            r |= PartCmp(m_elts[i], o->m_elts[i], options);
        return r;
    }
    if (HasTimeStamp() != o->HasTimeStamp())
        return kCmpTypeDiffers;
    if (m_elts.size() != o->m_elts.size())
        return kCmpCountDiffers;
    int32_t r = 0;
    bool const loose = (options & kCmpLooseSignature) != 0;
    // A loose comparison passes over the flags altogether. A strict one leaves out kTDCheckedIn,
    // because whether a descriptor is interned says nothing about its signature.
    if (!loose && (((m_flags ^ o->m_flags) & ~kTDCheckedIn) || m_headerFlags != o->m_headerFlags))
        r |= kCmpSignatureDiffers;
    if (m_sigFlags != o->m_sigFlags)
        r |= kCmpSignatureDiffers;
    // In loose mode just the bits 0x9100 count: the words 0x0001 and 0x0000 differ in a strict
    // comparison and match in a loose one.
    uint16_t const mask = loose ? kLooseThrallBits : 0xFFFF;
    for (size_t i = 0; i < m_thrall.size() && i < o->m_thrall.size(); ++i) {
        if ((m_thrall[i] ^ o->m_thrall[i]) & mask)
            r |= kCmpSignatureDiffers;
    }
    int32_t const eltOptions = options & ~kCmpEltOptionsCleared;
    // The loop ends at the first answer with a bit of kCmpStopBits. A signature difference,
    // 0x2000, is not among them, so the elements are still compared after one and can add their
    // own bits.
    for (size_t i = 0; i < m_elts.size() && !(r & kCmpStopBits); ++i)
        r |= m_elts[i] && o->m_elts[i] ? PartCmp(m_elts[i], o->m_elts[i], eltOptions) : kCmpTypeDiffers;
    return r;
}

int32_t TDStandInMultiImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInMultiImp>(other);
    if (!o)
        return 0;
    // Compared as signed 16-bit values, so 0xFFFF counts as -1 and sorts before 0. The difference
    // of two such values cannot overflow an int32_t.
    if (int32_t d = static_cast<int16_t>(m_sigFlags) - static_cast<int16_t>(o->m_sigFlags))
        return d;
    if (int32_t d = static_cast<int16_t>(m_headerFlags) - static_cast<int16_t>(o->m_headerFlags))
        return d;
    for (int i = 0; i < 2; ++i) {
        if (m_time[i] != o->m_time[i])
            return m_time[i] > o->m_time[i] ? 1 : -1;
    }
    if (int32_t d = static_cast<int32_t>(m_elts.size()) - static_cast<int32_t>(o->m_elts.size()))
        return d;
    for (size_t i = 0; i < m_elts.size(); ++i) {
        if (int32_t d = PartOrder(m_elts[i], o->m_elts[i]))
            return d;
    }
    if (m_thrall != o->m_thrall)
        return m_thrall < o->m_thrall ? -1 : 1;
    return 0;
}

int32_t TDStandInMultiImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    // The same rules as for a single part: an element's own -1 has already become 0 inside its
    // Traverse, so its siblings are still visited, while any other value leaves the loop and is
    // passed up.
    int32_t r = visit(this, context);
    if (r == 0 && recurse(this)) {
        for (TDImpPtr const& elt : m_elts) {
            if (elt && (r = elt->Traverse(visit, context, recurse)) != 0)
                break;
        }
    }
    return r == -1 ? 0 : r;
}

// Both lists grow together, which keeps one m_thrall entry per element. The flat size counts
// m_thrall while the writer counts elements, so they must not drift apart. For other codes the
// entry is dropped.
void TDStandInMultiImp::AppendElt(TDImpPtr const& elt, uint16_t entry) {
    InvalidateHash();
    m_elts.push_back(elt);
    if (IsFunction())
        m_thrall.push_back(entry);
}

// An index past the end changes nothing and keeps the hash. The element's entry in m_thrall stays
// as it was.
void TDStandInMultiImp::SetEltAt(uint32_t i, TDImpPtr const& elt) {
    if (i >= m_elts.size())
        return;
    InvalidateHash();
    m_elts[i] = elt;
}

void TDStandInMultiImp::SetSignatureFlags(uint16_t flags) {
    InvalidateHash();
    m_sigFlags = flags;
}

void TDStandInMultiImp::SetHeaderFlags(uint16_t flags) {
    InvalidateHash();
    // Bits outside the mask have no place in the flat flag byte's low nibble: 0x1200 is kept as
    // 0x0200.
    m_headerFlags = flags & kHeaderFlagsMask;
}

void TDStandInMultiImp::SetTimeStamp(uint32_t seconds, uint32_t millis) {
    InvalidateHash();
    m_time[0] = seconds;
    m_time[1] = millis;
}

void TDStandInMultiImp::AddThrall(uint16_t i, uint16_t value) {
    // The saved form stores value + 1 in a byte, 0 ending each list.
    if (value >= kMaxThrallValue)
        return;
    InvalidateHash();
    std::vector<uint16_t>& values = m_thrallMap[i];
    if (std::find(values.begin(), values.end(), value) == values.end())
        values.push_back(value);
}

// Measurement data -------------------------------------------------------------

namespace {

// Saved measurement data of this version or older refer to their cluster.
constexpr uint32_t kMeasureDataClusterVersion = 0x08006127;

// Flavor 8 is missing here; IsAnyWaveform adds it.
bool IsWaveformFlavor(int16_t flavor) {
    return (flavor >= 1 && flavor <= 3) || flavor == 5 || (flavor >= 10 && flavor <= 20);
}

}  // namespace

TDStandInMeasureDataImp::TDStandInMeasureDataImp(int16_t flavor) : m_flavor(flavor) {}

TDStandInMeasureDataImp::TDStandInMeasureDataImp(TDIter flat, uint32_t version) : TDStandInImp(flat, version), m_flavor(0) {}

TDImpPtr TDStandInMeasureDataImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    auto* td = new (std::nothrow) TDStandInMeasureDataImp(flat, version);
    TDImpPtr held(td);
    if (!td)
        return held;
    td->m_flavor = static_cast<int16_t>(GetAWord(inner.Ptr() + 4));
    // The cluster follows the 16-bit flavor at offset 4 and is required: without it the build
    // gives null.
    td->m_cluster = BuildPart(inner, 6, options, version);
    return td->m_cluster ? held : TDImpPtr();
}

uint32_t TDStandInMeasureDataImp::GetFlatTDSize(uint32_t options) const {
    return AddSize(TDImp::GetFlatTDSize(options) + 2, FlatSize(m_cluster, options));
}

MgErr TDStandInMeasureDataImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    // Two bytes for the flavor. The cluster is neither sized nor written, so it takes no index in
    // the writer either.
    return FinishSavedSize(this, 2, 0, size, writer, index);
}

uint32_t TDStandInMeasureDataImp::MembersHash(uint32_t common) const {
    // The cluster stays out of the hash. Descriptors that differ in the cluster alone share a
    // hash, and SameMembers tells them apart.
    return common + static_cast<uint32_t>(m_flavor);
}

bool TDStandInMeasureDataImp::SameMembers(TDStandInMeasureDataImp const& o) const {
    return m_flavor == o.m_flavor && SamePart(m_cluster, o.m_cluster);
}

TDImpPtr TDStandInMeasureDataImp::NewInstance() const {
    // The flavor goes in through the constructor, so CopyMembers is left with the cluster.
    return new (std::nothrow) TDStandInMeasureDataImp(m_flavor);
}

void TDStandInMeasureDataImp::CopyMembers(TDStandInMeasureDataImp& c, TDStandInCopy how) const {
    c.m_cluster = CopyPart(m_cluster, how);
}

void TDStandInMeasureDataImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    SetAWord(d.Ptr() + 4, m_flavor);
    if (m_cluster)
        m_cluster->MakeFlatTD(d.Advance(6), 0, options);
}

MgErr TDStandInMeasureDataImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    // The factory reads this word as the selector, so ConstructTD starts behind it.
    writer->WriteI16(m_flavor);
    return mgNoErr;
}

MgErr TDStandInMeasureDataImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    // Just the older records hold a reference to the cluster, and there it is required. For newer
    // ones m_cluster stays null.
    if (reader->GetVersion() <= kMeasureDataClusterVersion) {
        m_cluster = reader->ReadTDRef();
        if (!m_cluster)
            return bogusError;
    }
    return mgNoErr;
}

int32_t TDStandInMeasureDataImp::DataSizeCore(int32_t n) const {
    // A descriptor without a cluster, such as one just read from a newer record, reports no data
    // until SetCarriedCluster gives it one.
    return m_cluster ? m_cluster->DataSizeCore(n) : 0;
}

int32_t TDStandInMeasureDataImp::GetAlignment(int32_t n) const {
    return m_cluster ? m_cluster->GetAlignment(n) : 1;
}

int32_t TDStandInMeasureDataImp::CmpTD(TDImp const* other, int32_t options) const {
    if (int32_t r = TDImp::CmpTD(other, options))
        return r;
    // Two of the same flavor match whatever their clusters are; SameMembers does compare the
    // clusters.
    return other->GetFlavor() != m_flavor ? kCmpTypeDiffers : 0;
}

int32_t TDStandInMeasureDataImp::CompareForSorting(TDImp const* other) const {
    // The flavor decides first, and the clusters order two descriptors of the same flavor.
    if (int32_t d = m_flavor - other->GetFlavor())
        return d;
    auto const* o = AsSame<TDStandInMeasureDataImp>(other);
    return o ? PartOrder(m_cluster, o->m_cluster) : 0;
}

bool TDStandInMeasureDataImp::IsAnyWaveform() const {
    return IsWaveformFlavor(m_flavor) || m_flavor == 8;
}

bool TDStandInMeasureDataImp::IsAnalogWaveform() const {
    return IsWaveformFlavor(m_flavor);
}

void TDStandInMeasureDataImp::SetCarriedCluster(TDImpPtr const& cluster) {
    InvalidateHash();
    m_cluster = cluster;
}

// Refnums -----------------------------------------------------------------------

namespace {

constexpr uint32_t kIdentityAt = 6;

bool HasDataShape(uint16_t kind, bool samplix) {
    return kind == 14 || kind == 15 || kind == 21 || kind == 29 || samplix;
}

TDStandInPStr PStrOf(char const* text) {
    // Null and "" both give the empty vector. Longer text is cut to 255, the most a length byte
    // can express. "IVI" becomes four bytes: 3 and the three letters.
    size_t const n = text ? std::min<size_t>(std::strlen(text), 255) : 0;
    TDStandInPStr s(n ? n + 1 : 0);
    if (n) {
        s[0] = static_cast<uint8_t>(n);
        std::memcpy(s.data() + 1, text, n);
    }
    return s;
}

// The identity classes: a comparison by kind that finds the classes differ.
constexpr int32_t kCmpIdentityDiffers = 0x40;
constexpr int32_t kCmpRefnumKindDiffers = 0x4000;
constexpr int32_t kCmpRefnumTagAsString = 0x10;
constexpr int32_t kCmpRefnumUntyped = 0x1;

}  // namespace

TDStandInRefnumImp::TDStandInRefnumImp(uint16_t kind, char const* className, bool samplix)
    : m_kind(kind), m_samplix(samplix), m_className(PStrOf(className)) {}

TDStandInRefnumImp::TDStandInRefnumImp(TDIter flat, uint32_t version, bool samplix)
    : TDStandInImp(flat, version), m_kind(0), m_samplix(samplix) {}

TDImpPtr TDStandInRefnumImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version, bool samplix) {
    TDIter const inner = ValidInner(flat, version);
    if (!inner)
        return TDImpPtr();
    auto* td = new (std::nothrow) TDStandInRefnumImp(flat, version, samplix);
    TDImpPtr held(td);
    if (!td)
        return held;
    // The kind comes first because it decides which identity follows and which of the members
    // below are filled.
    td->m_kind = static_cast<uint16_t>(U16At(inner, 4));
    try {
        switch (FlatRefnumIdentityClass(td->m_kind)) {
            case FlatRefnumIdentity::kContainer: {
                uint32_t const at = FlatTDContainedTypeOffset(inner);
                // A container refnum may have no contained type, and then m_contained stays null.
                // One that is present but cannot be built fails the refnum.
                if (FlatTDWhole(inner.Advance(at))) {
                    td->m_contained = BuildPart(inner, at, options, version);
                    if (!td->m_contained)
                        return TDImpPtr();
                }
                break;
            }
            case FlatRefnumIdentity::kIO:
                ReadFlatPadded(inner, kIdentityAt, &td->m_className);
                break;
            case FlatRefnumIdentity::kUserDefined:
                // The inner call reads the kind name at offset 6 and returns where the class name
                // begins, which the outer call then reads. The flat form has the kind name first;
                // the saved form has the two the other way round.
                ReadFlatPadded(inner, ReadFlatPadded(inner, kIdentityAt, &td->m_kindName), &td->m_className);
                break;
            case FlatRefnumIdentity::kOpaque:
                // The identity takes all the bytes left in the descriptor and is kept as it is.
                td->m_opaque.assign(inner.Ptr() + kIdentityAt, inner.Ptr() + inner.Avail());
                break;
            case FlatRefnumIdentity::kBasic:
            case FlatRefnumIdentity::kInvalid:
                break;
        }
    } catch (std::bad_alloc const&) {
        return TDImpPtr();
    }
    return held;
}

uint32_t TDStandInRefnumImp::IdentityBodySize() const {
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            // Sized with options 0, so GetFlatTDSize does not use this for containers and passes
            // its own options on instead.
            return FlatSize(m_contained, 0);
        case FlatRefnumIdentity::kIO:
            return PaddedSize(m_className);
        case FlatRefnumIdentity::kUserDefined:
            return PaddedSize(m_kindName) + PaddedSize(m_className);
        case FlatRefnumIdentity::kOpaque:
            return static_cast<uint32_t>(m_opaque.size());
        default:
            return 0;
    }
}

uint32_t TDStandInRefnumImp::GetFlatTDSize(uint32_t options) const {
    uint32_t const body = FlatRefnumIdentityClass(m_kind) == FlatRefnumIdentity::kContainer
                              ? FlatSize(m_contained, options)
                              : IdentityBodySize();
    return AddSize(TDImp::GetFlatTDSize(options) + 2, body);
}

MgErr TDStandInRefnumImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    if (KnownToWriter(this, writer, index))
        return mgNoErr;
    int32_t record = 2;
    int32_t others = 0;
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            // A 16-bit word tells whether a contained type follows. It is counted also when there
            // is none; the index field is added just when there is one.
            record += 2;
            if (m_contained) {
                if (MgErr err = SizePart(m_contained, writer, &record, &others))
                    return err;
            }
            break;
        case FlatRefnumIdentity::kIO:
        case FlatRefnumIdentity::kUserDefined:
            record += static_cast<int32_t>(IdentityBodySize());
            break;
        case FlatRefnumIdentity::kOpaque:
            // An opaque identity has no saved form: sizing, writing and reading all refuse it with
            // this same error.
            return mgNotSupported;
        default:
            break;
    }
    return FinishSavedSize(this, record, others, size, writer, index);
}

uint32_t TDStandInRefnumImp::IdentityHash() const {
    // The kind name's hash is rotated so that swapping the kind name and the class name changes
    // the sum.
    uint32_t h = static_cast<uint32_t>(m_kind) * m_kind + PartHash(m_contained) + PStrHash(m_className) +
                 TDUtilityRotateLeft(PStrHash(m_kindName), 1) + (m_samplix ? 1u : 0u);
    for (uint8_t b : m_opaque)
        h = TDUtilityRotateLeft(h + b, 1);
    return h;
}

uint32_t TDStandInRefnumImp::MembersHash(uint32_t common) const {
    return common + IdentityHash();
}

bool TDStandInRefnumImp::SameMembers(TDStandInRefnumImp const& o) const {
    return m_kind == o.m_kind && m_samplix == o.m_samplix && m_className == o.m_className &&
           m_kindName == o.m_kindName && m_opaque == o.m_opaque && SamePart(m_contained, o.m_contained);
}

TDImpPtr TDStandInRefnumImp::NewInstance() const {
    // The class name is left empty here, since CopyMembers sets it along with the other members.
    // The kind and m_samplix are not copied there and have to go in now.
    return new (std::nothrow) TDStandInRefnumImp(m_kind, nullptr, m_samplix);
}

void TDStandInRefnumImp::CopyMembers(TDStandInRefnumImp& c, TDStandInCopy how) const {
    c.m_className = m_className;
    c.m_kindName = m_kindName;
    c.m_opaque = m_opaque;
    c.m_contained = CopyPart(m_contained, how);
}

void TDStandInRefnumImp::WriteFlatParts(TDIter, TDIter d, uint32_t options) const {
    SetAWord(d.Ptr() + 4, m_kind);
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            if (m_contained)
                m_contained->MakeFlatTD(d.Advance(kIdentityAt), 0, options);
            break;
        case FlatRefnumIdentity::kIO:
            WriteFlatPadded(d, kIdentityAt, m_className);
            break;
        case FlatRefnumIdentity::kUserDefined:
            // The inner call writes the kind name and returns the offset for the class name, the
            // order NewFromFlat reads.
            WriteFlatPadded(d, WriteFlatPadded(d, kIdentityAt, m_kindName), m_className);
            break;
        case FlatRefnumIdentity::kOpaque:
            if (!m_opaque.empty())
                MoveBlock(m_opaque.data(), d.Ptr() + kIdentityAt, static_cast<uint32_t>(m_opaque.size()));
            break;
        default:
            break;
    }
}

MgErr TDStandInRefnumImp::FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const {
    if (MgErr err = WritePartFirst(m_contained, writer))
        return err;
    return TDImp::FlattenTDForSaving(writer, index);
}

MgErr TDStandInRefnumImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    FlatRefnumIdentity const identity = FlatRefnumIdentityClass(m_kind);
    // Refused before the kind is written, so no part of this body reaches the buffer.
    if (identity == FlatRefnumIdentity::kOpaque)
        return mgNotSupported;
    writer->WriteI16(static_cast<int16_t>(m_kind));
    switch (identity) {
        case FlatRefnumIdentity::kContainer:
            // The word keeps an absent contained type readable; WritePartIndex would answer
            // bogusError for it and is therefore not called then.
            writer->WriteI16(m_contained ? 1 : 0);
            return m_contained ? WritePartIndex(m_contained, writer) : mgNoErr;
        case FlatRefnumIdentity::kIO:
            WriteSavedPadded(writer, m_className);
            break;
        case FlatRefnumIdentity::kUserDefined:
            // Class name before kind name, the reverse of the flat form. ConstructTD reads them in
            // this order.
            WriteSavedPadded(writer, m_className);
            WriteSavedPadded(writer, m_kindName);
            break;
        default:
            break;
    }
    return mgNoErr;
}

MgErr TDStandInRefnumImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    // The kind was read by the factory and given to the constructor, so the reader stands at the
    // identity. ReadSavedPadded empties its target first, which also removes a default class name.
    switch (FlatRefnumIdentityClass(m_kind)) {
        case FlatRefnumIdentity::kContainer:
            // Zero means that no contained type was saved. After any other value a reference must
            // follow, and failing to resolve it is an error.
            if (reader->ReadI16()) {
                m_contained = reader->ReadTDRef();
                if (!m_contained)
                    return bogusError;
            }
            break;
        case FlatRefnumIdentity::kIO:
            ReadSavedPadded(reader, &m_className);
            break;
        case FlatRefnumIdentity::kUserDefined:
            ReadSavedPadded(reader, &m_className);
            ReadSavedPadded(reader, &m_kindName);
            break;
        case FlatRefnumIdentity::kOpaque:
            return mgNotSupported;
        default:
            break;
    }
    return mgNoErr;
}

int32_t TDStandInRefnumImp::DataShape(ShapeType shape) const {
    // Just shape 0 can give 2, and then for the kinds 14, 15, 21 and 29 or a refnum built with
    // samplix set.
    return shape == 0 && HasDataShape(m_kind, m_samplix) ? 2 : 0;
}

int32_t TDStandInRefnumImp::CmpTD(TDImp const* other, int32_t options) const {
    // Unlike the other classes this does not start with the base comparison, because a refnum tag
    // is also matched against the string codes 0x30 and 0x3F and then answers 0x10.
    int32_t const otherCode = other->GetTypeCode();
    if (IsRefnumTag() && (otherCode == 0x30 || otherCode == 0x3F))
        return kCmpRefnumTagAsString;
    if (otherCode != 0x70)
        return kCmpTypeDiffers;
    auto const* o = AsSame<TDStandInRefnumImp>(other);
    if (!o)
        return kCmpTypeDiffers;
    if (o->m_kind == m_kind) {
        // With at least one side absent the handles differ exactly when the other is present. When
        // both are present, any difference between the contained types is the answer; the names
        // are looked at once these match.
        if (!m_contained || !o->m_contained) {
            if (m_contained != o->m_contained)
                return kCmpIdentityDiffers;
        } else if (int32_t r = PartCmp(m_contained, o->m_contained, options)) {
            return r;
        }
        bool const same = m_className == o->m_className && m_kindName == o->m_kindName && m_opaque == o->m_opaque;
        return same ? 0 : kCmpIdentityDiffers;
    }
    // Two different kinds that are both nonzero, or a pair with a refnum tag in it, do not match.
    if (IsRefnumTag() || o->IsRefnumTag() || (m_kind && o->m_kind))
        return kCmpRefnumKindDiffers;
    // What is left is one refnum of kind 0 against another kind: 0 and 8, with neither a refnum
    // tag, give 0x1.
    return kCmpRefnumUntyped;
}

int32_t TDStandInRefnumImp::CompareForSorting(TDImp const* other) const {
    auto const* o = AsSame<TDStandInRefnumImp>(other);
    if (!o)
        return 0;
    // The kind is the first key, then the class name, the kind name, the opaque bytes and last the
    // contained type. A later key is reached when all those before it are equal.
    if (int32_t d = static_cast<int32_t>(m_kind) - static_cast<int32_t>(o->m_kind))
        return d;
    if (int32_t d = PStrOrder(m_className, o->m_className))
        return d;
    if (int32_t d = PStrOrder(m_kindName, o->m_kindName))
        return d;
    if (m_opaque != o->m_opaque)
        return m_opaque < o->m_opaque ? -1 : 1;
    return PartOrder(m_contained, o->m_contained);
}

int32_t TDStandInRefnumImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    return TraverseWithPart(this, m_contained, visit, context, recurse);
}

bool TDStandInRefnumImp::IsContainerRef() const {
    return FlatRefnumIdentityClass(m_kind) == FlatRefnumIdentity::kContainer;
}

// The kind is not checked, so any refnum can hold a contained type, but the flat bytes include it
// for container kinds alone.
void TDStandInRefnumImp::SetContained(TDImpPtr const& td) {
    InvalidateHash();
    m_contained = td;
}
