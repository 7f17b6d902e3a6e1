#include "typedesc/string/TDStringBase.h"

#include "manager/format/BinDataReader.h"
#include "manager/memory/HandleSizeInline.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/string/TDStringRead.h"
#include "typedesc/string/TDStringServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kSizeWordAt = 4;
constexpr uint32_t kSizeWordBytes = 4;
constexpr uint32_t kLStrHeader = sizeof(int32_t);

constexpr uint8_t kStringCode = 0x30;
constexpr uint8_t kTagCode = 0x37;
constexpr uint8_t kSubStringCode = 0x3F;

constexpr int32_t kCmpTagAgainstString = 0x2;
constexpr int32_t kCmpBounds = 0x8;
constexpr int32_t kCmpRefnumTag = 0x10;
constexpr int32_t kCmpMismatch = 0x100;
constexpr int32_t kOptIgnoreBounds = 0x10;
constexpr int32_t kOptQueuesMatch = 0x100;

int32_t HandleSize(LStrHandle h) {
    return DSHandleSizeQuick(reinterpret_cast<UHandle>(h));
}

TDStringBaseImp& AsStringBase(TDImpPtr& copy) {
    return static_cast<TDStringBaseImp&>(*copy);
}

bool IsFixedWord(int32_t word) {
    return word < -1;
}

}  // namespace

TDStringBaseImp::TDStringBaseImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr, uint32_t sizeWord)
    : TDImp(name, typedefAttr), m_sizeWord(sizeWord) {}

TDStringBaseImp::TDStringBaseImp(TDIter flat, uint32_t version) : TDImp(flat, version), m_sizeWord(kTDUnboundedSize) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    if (inner && inner.Avail() >= kSizeWordAt + kSizeWordBytes)
        m_sizeWord = static_cast<uint32_t>(GetALong(inner.Ptr() + kSizeWordAt));
}

void TDStringBaseImp::SetSizeField(uint32_t sizeWord) {
    m_sizeWord = sizeWord;
    InvalidateHash();
}

uint32_t TDStringBaseImp::FlatPartsSize(uint32_t) const {
    return kSizeWordBytes;
}

int32_t TDStringBaseImp::SavedPartsSize(TDDataWriter*) const {
    return static_cast<int32_t>(kSizeWordBytes);
}

uint32_t TDStringBaseImp::GetFlatTDSize(uint32_t version) const {
    return TDImp::GetFlatTDSize(version) + FlatPartsSize(version);
}

MgErr TDStringBaseImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    return AddSavedRecordSize(SavedPartsSize(writer), size, writer, index);
}

uint32_t TDStringBaseImp::ComputeHash() const {
    return TDImp::ComputeHash() + m_sizeWord;
}

bool TDStringBaseImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    if (!TDImp::IsSameAs(other))
        return false;
    auto const* o = dynamic_cast<TDStringBaseImp const*>(&other);
    return o && o->m_sizeWord == m_sizeWord;
}

void TDStringBaseImp::MemberCloneOrCheckOut(TDImpPtr& copy) const {
    if (!copy)
        return;
    TDImp::MemberCloneOrCheckOut(copy);
    AsStringBase(copy).SetSizeField(m_sizeWord);
}

void TDStringBaseImp::MemberCheckIn(TDImpPtr& copy) const {
    if (!copy)
        return;
    TDImp::MemberCheckIn(copy);
    AsStringBase(copy).SetSizeField(m_sizeWord);
}

TDIter TDStringBaseImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t version) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, version);
    if (!outer)
        return outer;
    TDIter const inner = SkipTypedefWrappers(outer);
    if (inner && inner.Avail() >= kSizeWordAt + kSizeWordBytes)
        SetALong(inner.Ptr() + kSizeWordAt, static_cast<int32_t>(m_sizeWord));
    return outer;
}

MgErr TDStringBaseImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI32(static_cast<int32_t>(m_sizeWord));
    return mgNoErr;
}

MgErr TDStringBaseImp::ConstructTD(TDDataReader* reader) {
    TDImp::ConstructTD(reader);
    m_sizeWord = static_cast<uint32_t>(reader->ReadI32());
    return mgNoErr;
}

MgErr TDStringBaseImp::InflateDefData(void* data, int32_t fill) const {
    LStrHandle* const slot = StringSlot(data);
    if (!fill)
        *slot = nullptr;
    else if (*slot)
        return mgNoErr;
    uint32_t const size = IsUnbounded() ? kLStrHeader : Limit() + kLStrHeader;
    if (!fill && size == kLStrHeader)
        return mgNoErr;
    auto const h = reinterpret_cast<LStrHandle>(DSNewHClr(size));
    if (!h)
        return mFullErr;
    (*h)->cnt = IsFixed() ? static_cast<int32_t>(Limit()) : 0;
    *slot = h;
    return mgNoErr;
}

int32_t TDStringBaseImp::DeflateData(void* start, void* end, int32_t release) const {
    if (!start || reinterpret_cast<uintptr_t>(start) >= reinterpret_cast<uintptr_t>(end))
        return 0;
    LStrHandle* const slot = StringSlot(start);
    if (!*slot)
        return 0;
    int32_t const size = HandleSize(*slot);
    if (release) {
        DSDisposeHandle(reinterpret_cast<UHandle>(*slot));
        *slot = nullptr;
        return size;
    }
    if (IsUnbounded()) {
        DSSetHandleSize(reinterpret_cast<UHandle>(*slot), kLStrHeader);
        (**slot)->cnt = 0;
        return size - static_cast<int32_t>(kLStrHeader);
    }
    if (!IsFixed())
        (**slot)->cnt = 0;
    return 0;
}

int32_t TDStringBaseImp::ShrinkData(void* start, void*, int32_t mode) const {
    LStrHandle* const slot = StringSlot(start);
    if (mode != 0 || !start || !*slot || !IsUnbounded())
        return 0;
    int32_t const size = HandleSize(*slot);
    if (size <= static_cast<int32_t>(kLStrHeader))
        return 0;
    DSDisposeHandle(reinterpret_cast<UHandle>(*slot));
    *slot = nullptr;
    return size;
}

int32_t TDStringBaseImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    auto* const slots = static_cast<LStrHandle*>(data);
    if (IsUnbounded() && slots)
        return ReadUnboundedStrings(reader, slots, count, err);
    return ReadStringsEach(reader, slots, count, err, {IsUnbounded(), IsFixed(), Limit()});
}

MgErr TDStringBaseImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    if (IsUnbounded())
        return StrCopyLStr(StringDatum(src), StringSlot(dst));
    return StrCopyBndFixString(StringDatum(src), StringSlot(dst), static_cast<int32_t>(m_sizeWord));
}

MgErr TDStringBaseImp::CopyStringInto(TDImp const* dst, LStrHandle src, void* dstData) {
    int32_t const word = dst->GetSizeField();
    if (word == -1)
        return StrCopyLStr(src, StringSlot(dstData));
    return StrCopyBndFixString(src, StringSlot(dstData), word);
}

MgErr TDStringBaseImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    TDTypeCode const s = GetTypeCode();
    TDTypeCode const d = dst->GetTypeCode();
    bool const stringAndTag = (s == kStringCode && d == kTagCode) || (s == kTagCode && d == kStringCode);
    if (d != s && !stringAndTag)
        return RefuseStringConversion(dst, this, __LINE__);
    return CopyStringInto(dst, StringDatum(src), dstData);
}

MgErr TDStringBaseImp::ResetToDefaultData(void* data) const {
    if (IsUnbounded())
        return StrCopyLStr(nullptr, StringSlot(data));
    StrCopyBndFixString(nullptr, StringSlot(data), static_cast<int32_t>(m_sizeWord));
    return mgNoErr;
}

int32_t TDStringBaseImp::CompareForSorting(TDImp const* other) const {
    int32_t const mine = GetSizeField();
    int32_t const theirs = other ? other->GetSizeField() : 0;
    return mine == theirs ? 0 : mine > theirs ? 1 : -1;
}

int32_t StringCmpTD(TDImp const* self, TDImp const* other, int32_t options) {
    if (!other)
        return kCmpMismatch;
    TDTypeCode const s = self->GetTypeCode();
    TDTypeCode const o = other->GetTypeCode();
    int32_t r = 0;
    if (o == kStringCode || o == kSubStringCode) {
        r = s == o || (options & kOptIgnoreBounds) ? 0 : kCmpBounds;
    } else if (o == kTagCode) {
        r = s == kSubStringCode ? kCmpTagAgainstString | kCmpBounds : kCmpTagAgainstString;
    } else if (other->IsRefnumTag()) {
        r = kCmpRefnumTag;
    } else if (!(options & kOptQueuesMatch) || !(other->IsNotifierRef() || other->IsQueueRef())) {
        return kCmpMismatch;
    }
    if (!other->IsStringBase())
        return r;
    int32_t const mine = self->GetSizeField();
    int32_t const theirs = other->GetSizeField();
    if (mine == theirs)
        return r;
    if (IsFixedWord(mine) && IsFixedWord(theirs))
        return kCmpBounds;
    return options & kOptIgnoreBounds ? r : r | kCmpBounds;
}

int32_t StringBaseCmpTD(TDImp const* self, TDImp const* other, int32_t) {
    if (!other || other->GetTypeCode() != self->GetTypeCode())
        return kCmpMismatch;
    return self->GetSizeField() == other->GetSizeField() ? 0 : kCmpBounds;
}

MgErr RefuseStringConversion(TDImp const* dst, TDImp const* src, int line) {
    return ReportRefusedConversion(kTDStringBaseModule, line, dst, src);
}

void ReportTDStringBase(char const* text, int line, int32_t level) {
    DebugStream(kTDStringBaseModule, line, _rcsid_, static_cast<_DebugOutputLevel>(level)) << text;
}
