#include "typedesc/refnum/TDContainerRIDo.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDOMIdOldForms.h"

namespace {

constexpr uint32_t kKindWordSize = 2;
constexpr int32_t kPresentFlagSize = 2;
// Words this small cannot be a descriptor's size: the descriptor follows.
constexpr uint32_t kLargestNonSize = 3;
constexpr int32_t kVoidPlaceholderSize = sizeof kFlatVoidPlaceholder;
// Option 8 of the descriptor comparison, the one identities compare with.
constexpr int32_t kCmpContainedOptions = 8;

bool WritesPlaceholder(TDImp const* td, uint32_t version) {
    return !td && IsRIDoFormVersionOrOlder(version);
}

TDContainerRIDoBaseImp* AsContainerBase(TDOMIdImp* id) {
    return id && id->IsContainerBaseRIDo() ? static_cast<TDContainerRIDoBaseImp*>(id) : nullptr;
}

TDContainerRIDoBaseImp const* AsContainerBase(TDOMIdImp const* id) {
    return AsContainerBase(const_cast<TDOMIdImp*>(id));
}

constexpr RIDoKind kContainerKinds[] = {1, 17, 18, 25, 33};

}  // namespace

TDContainerRIDoBaseImp::~TDContainerRIDoBaseImp() = default;

TDImpPtr TDContainerRIDoBaseImp::GetContainedTDImpPtr() const {
    if (!m_td || m_td->IsCheckedIn())
        return m_td;
    return CloneTD(m_td.get());
}

MgErr TDContainerRIDoBaseImp::SetContainedTD(TDImpPtr const& td) {
    InvalidateHash();
    if (!td)
        return mgArgErr;
    if (td->IsCheckedIn()) {
        m_td = td;
        return mgNoErr;
    }
    TDImpPtr copy = CloneTD(td.get());
    if (!copy)
        return mFullErr;
    m_td = std::move(copy);
    return mgNoErr;
}

void TDContainerRIDoBaseImp::ClearContainedTD() {
    InvalidateHash();
    m_td = nullptr;
}

int32_t TDContainerRIDoBaseImp::ConvertBooleanContainedTD(int32_t target) {
    TDImpPtr part = m_td;
    if (!part || !ConvertBooleanTDs(part, target))
        return 0;
    InvalidateHash();
    m_td = std::move(part);
    return 1;
}

bool TDContainerRIDoBaseImp::GiveContainedTD(TDOMIdImpPtr const& copy, TDImpPtr (*how)(TDImp const*)) const {
    TDContainerRIDoBaseImp* const target = AsContainerBase(copy.get());
    if (!target || !m_td)
        return static_cast<bool>(target);
    target->InvalidateHash();
    target->m_td = how(m_td.get());
    return static_cast<bool>(target->m_td);
}

bool TDContainerRIDoBaseImp::MemberCloneOrCheckOut(TDOMIdImpPtr const& copy) const {
    return GiveContainedTD(copy, CloneTD);
}

bool TDContainerRIDoBaseImp::MemberCheckIn(TDOMIdImpPtr const& copy) const {
    return GiveContainedTD(copy, CheckInTD);
}

int32_t TDContainerRIDoBaseImp::GetFlatTDSize(uint32_t version) const {
    int32_t const own = TDOMIdImp::GetFlatTDSize(version);
    if (m_td)
        return own + static_cast<int32_t>(m_td->GetFlatTDSize(version));
    return WritesPlaceholder(nullptr, version) ? own + kVoidPlaceholderSize : own;
}

MgErr TDContainerRIDoBaseImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    *size = 0;
    if (MgErr err = TDOMIdImp::GetFlatSizeForSaving(size, writer))
        return err;
    *size += kPresentFlagSize;
    if (!m_td)
        return mgNoErr;
    int32_t index = writer->FindTDIndex(m_td.get());
    MgErr err = mgNoErr;
    if (index < 0) {
        int32_t own = 0;
        err = m_td->GetFlatSizeForSaving(&own, writer, nullptr);
        if (!err)
            err = writer->RegisterTD(m_td, &index);
        *size += own;
    }
    *size += TDIndexFieldSize(index);
    return err;
}

uint32_t TDContainerRIDoBaseImp::GetHashValue() const {
    return CachedHash([this] { return TDOMIdImp::GetHashValue() + (m_td ? m_td->GetHashValue() : 0); });
}

bool TDContainerRIDoBaseImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDContainerRIDoBaseImp const* const o = AsContainerBase(&other);
    if (!o || other.GetRIDoKind() != GetRIDoKind())
        return false;
    if (!m_td || !o->m_td)
        return !m_td && !o->m_td;
    return m_td->IsSameAs(*o->m_td);
}

int32_t TDContainerRIDoBaseImp::UnephemeralizeTD(int32_t queryOnly) {
    // A shared contained type is replaced, never changed; either way the
    // hash, which counts its ephemeral bit, goes.
    if (!queryOnly)
        InvalidateHash();
    bool replaced = false;
    return UnephemeralizePart(m_td, queryOnly, replaced);
}

uint8_t* TDContainerRIDoBaseImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    TDImpPtr const td = m_td;
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (!block)
        return nullptr;
    uint8_t* const at = block + kKindWordSize;
    if (WritesPlaceholder(td.get(), version)) {
        MoveBlock(kFlatVoidPlaceholder, at, kVoidPlaceholderSize);
        return block;
    }
    if (!td)
        return block;
    if (!td->MakeFlatTD(TDIter(at, td->GetFlatTDSize(version)), 0, version)) {
        if (allocate)
            DSDisposePtr(block);
        return nullptr;
    }
    return block;
}

MgErr TDContainerRIDoBaseImp::FlattenRIDoForSaving(TDDataWriter* writer) const {
    if (!m_td || writer->FindTDIndex(m_td.get()) >= 0)
        return mgNoErr;
    return TDR(m_td, 1).FlattenTDForSaving(writer, nullptr);
}

MgErr TDContainerRIDoBaseImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::FlattenRIDoPartsForSaving(writer))
        return err;
    writer->WriteI16(m_td ? 1 : 0);
    if (m_td)
        m_td->FlattenIndexForSaving(writer);
    return mgNoErr;
}

MgErr TDContainerRIDoBaseImp::ConstructRIDo(TDDataReader* reader) {
    if (reader->ReadI16() == 0)
        return reader->GetError() ? bogusError : mgNoErr;
    TDImpPtr td = reader->ReadTDRef();
    if (!td)
        return bogusError;
    InvalidateHash();
    m_td = std::move(td);
    return mgNoErr;
}

int32_t TDContainerRIDoBaseImp::DefinedType(int32_t n) const {
    return m_td ? m_td->DefinedType(n) : 0;
}

int32_t TDContainerRIDoBaseImp::CompareForSorting(TDOMIdImp const* other) const {
    TDContainerRIDoBaseImp const* const o = AsContainerBase(other);
    TDImp const* const theirs = o ? o->m_td.get() : nullptr;
    if (int32_t const d = (m_td ? 1 : 0) - (theirs ? 1 : 0))
        return d;
    return m_td ? CompareTDAttributes(m_td.get(), theirs) : 0;
}

int32_t TDContainerRIDoBaseImp::Traverse(TDVisitor visit, void* context, TDRecursePredicate recurse) {
    if (!m_td)
        return 0;
    int32_t const r = m_td->Traverse(visit, context, recurse);
    return r == -1 ? 0 : r;
}

bool TDContainerRIDoBaseImp::ReadFlatContainedTD(uint8_t const* at, uint8_t const* end, uint32_t version) {
    if (!at || end <= at)
        return true;
    auto avail = static_cast<uint32_t>(end - at);
    if (avail >= 2 && static_cast<uint16_t>(GetAWord(at)) <= kLargestNonSize) {
        at += 2;
        avail -= 2;
    }
    // The readers take the bytes as constant; the iterator's type does not.
    TDIter pos(const_cast<uint8_t*>(at), avail);
    if (!FlatTDWhole(pos))
        return true;
    ConstructEltTD(m_td, &pos, 0, version);
    return static_cast<bool>(m_td);
}

TDOMIdImpPtr TDContainerRIDoImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version) {
    if (!HasFlatRIDoKind(flat, end))
        return TDOMIdImpPtr();
    auto* const id = new (std::nothrow) TDContainerRIDoImp(flat, version);
    TDOMIdImpPtr held(id);
    if (!id || !id->ReadFlatContainedTD(reinterpret_cast<uint8_t const*>(flat) + kKindWordSize, end, version))
        return TDOMIdImpPtr();
    return held;
}

TDOMIdImpPtr TDContainerRIDoImp::ForSaved(RIDoKind kind) {
    return TDOMIdImpPtr(new (std::nothrow) TDContainerRIDoImp(kind, TDImpPtr()));
}

TDOMIdImpPtr TDContainerRIDoImp::CloneOrCheckOut() const {
    TDOMIdImpPtr copy(new (std::nothrow) TDContainerRIDoImp(GetRIDoKind(), TDImpPtr()));
    return MemberCloneOrCheckOut(copy) ? copy : TDOMIdImpPtr();
}

TDOMIdImpPtr TDContainerRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] {
        TDOMIdImpPtr copy(new (std::nothrow) TDContainerRIDoImp(GetRIDoKind(), TDImpPtr()));
        return MemberCheckIn(copy) ? copy : TDOMIdImpPtr();
    });
}

bool TDContainerRIDoImp::IsDataLogFileRefType() const {
    return ContainedTD() && ContainedTD()->DefinedType(0) != 0;
}

int32_t TDContainerRIDoImp::RIDoCmpCore(TDOMIdImp const* other, int32_t) const {
    TDContainerRIDoBaseImp const* const o = AsContainerBase(other);
    if (!ContainedTD() || !o || !o->ContainedTD())
        return kRIDoCmpIncompatible;
    return CmpTDs(ContainedTD(), o->ContainedTD(), kCmpContainedOptions);
}

bool TDContainerRIDoImp::IsHandleKind(uint32_t kind) {
    return kind == 1 || kind == 17 || kind == 18 || kind == 25;
}

TDOMIdImpPtr TDContainerRIDoKind::New(RIDoKind kind, TDR const& td) {
    if (!TDContainerRIDoImp::IsHandleKind(kind))
        return TDOMIdImpPtr();
    return TDOMIdImpPtr(new (std::nothrow) TDContainerRIDoImp(kind, td.GetTDImpPtr()));
}

void RegisterTDContainerRIDoKinds() {
    RegisterTDOMIdKinds<TDContainerRIDoImp>(kContainerKinds);
}
