/*
 * Keeps the session class name of I/O identities and carries it through hashing, comparison, flat
 * data and saved data. The base class owns the name and adds its share to the results of
 * TDOMIdImp; the final class adds creation, cloning, interning and the class comparison. The hash
 * is cached, so the methods that change the name drop it first. Creation that must report failure
 * sets the name after construction, because the constructor can only fall back to no class.
 */
#include "typedesc/refnum/TDIORIDo.h"

#include <new>

#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"

namespace {

constexpr uint32_t kKindWordSize = 2;
constexpr int32_t kCmpFlagParents = 0x2;
constexpr int32_t kCmpDerived = 0x10;

TDIOBaseRIDoImp const* AsIOBase(TDOMIdImp const* id) {
    return id && id->IsIOBaseRIDo() ? static_cast<TDIOBaseRIDoImp const*>(id) : nullptr;
}

constexpr RIDoKind kIOKinds[] = {11, 14, 27};

}  // namespace

TDIOBaseRIDoImp::TDIOBaseRIDoImp(RIDoKind kind, char const* ioClass) : TDOMIdImp(kind) {
    if (m_class.Set(ioClass) != mgNoErr)
        m_class.Clear();
}

TDIOBaseRIDoImp::~TDIOBaseRIDoImp() = default;

MgErr TDIOBaseRIDoImp::SetIOClass(char const* ioClass) {
    InvalidateHash();
    return m_class.Set(ioClass);
}

MgErr TDIOBaseRIDoImp::SetFlatIOClass(uint8_t const* text, uint32_t length) {
    InvalidateHash();
    MgErr const err = m_class.Set(text, length);
    // An empty name in flat data stands for no class, so it is cleared here; ConstructRIDo does
    // not do this and keeps an empty name as present.
    if (m_class.Length() == 0)
        m_class.Clear();
    return err;
}

int32_t TDIOBaseRIDoImp::GetFlatTDSize(uint32_t version) const {
    // The class takes a length byte and its text, padded to even: "Instr" takes 1 + 5 = 6 and
    // "PICTRA" 1 + 6 = 7, padded to 8, so with the kind word the sizes are 8 and 10.
    return TDOMIdImp::GetFlatTDSize(version) + static_cast<int32_t>(m_class.PaddedSize());
}

MgErr TDIOBaseRIDoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    MgErr const err = TDOMIdImp::GetFlatSizeForSaving(size, writer);
    *size += static_cast<int32_t>(m_class.PaddedSize());
    return err;
}

uint32_t TDIOBaseRIDoImp::BaseHash() const {
    return TDOMIdImp::GetHashValue() + m_class.Hash();
}

uint32_t TDIOBaseRIDoImp::GetHashValue() const {
    return CachedHash([this] { return BaseHash(); });
}

bool TDIOBaseRIDoImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDIOBaseRIDoImp const* const o = AsIOBase(&other);
    return o && TDOMIdImp::IsSameAs(other) && m_class == o->m_class;
}

MgErr TDIOBaseRIDoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::FlattenRIDoPartsForSaving(writer))
        return err;
    m_class.WriteSaved(writer);
    return writer->GetError();
}

MgErr TDIOBaseRIDoImp::ConstructRIDo(TDDataReader* reader) {
    InvalidateHash();
    m_class.ReadSaved(reader);
    return reader->GetError();
}

int32_t TDIOBaseRIDoImp::CompareForSorting(TDOMIdImp const* other) const {
    TDIOBaseRIDoImp const* const o = AsIOBase(other);
    return o ? m_class.Compare(o->m_class) : 0;
}

TDOMIdImpPtr TDIOOMIdImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version) {
    auto const* p = reinterpret_cast<uint8_t const*>(flat) + kKindWordSize;
    uint8_t const* text = nullptr;
    uint32_t length = 0;
    if (!ReadFlatRIDoName(&p, end, &text, &length))
        return TDOMIdImpPtr();
    auto* const id = new (std::nothrow) TDIOOMIdImp(flat, version);
    // Held from here on, so the return after a failed name copy also releases the new identity.
    TDOMIdImpPtr held(id);
    if (!id || id->SetFlatIOClass(text, length) != mgNoErr)
        return TDOMIdImpPtr();
    return held;
}

TDOMIdImpPtr TDIOOMIdImp::ForSaved(RIDoKind kind) {
    return TDOMIdImpPtr(new (std::nothrow) TDIOOMIdImp(kind, nullptr));
}

TDOMIdImpPtr TDIOOMIdImp::CloneOrCheckOut() const {
    return TDIOOMIdKind::New(GetRIDoKind(), GetIOClass());
}

TDOMIdImpPtr TDIOOMIdImp::CheckIn() const {
    return InternRIDo(*this, [this] { return CloneOrCheckOut(); });
}

uint8_t* TDIOOMIdImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    // This writes past the kind word, so the block needs the room that GetFlatTDSize adds for the
    // class.
    if (block)
        IOClass().WriteFlat(block + kKindWordSize);
    return block;
}

int32_t TDIOOMIdImp::RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const {
    TDIOBaseRIDoImp const* const o = AsIOBase(other);
    if (!o)
        return kRIDoCmpIncompatible;
    // Case is ignored here but counts in IsSameAs, so "instr" and "Instr" compare as 0 and yet are
    // different identities.
    if (IOClass().EqualNoCase(o->IOClass()))
        return 0;
    if (!(flags & kCmpFlagParents))
        return kRIDoCmpIncompatible;
    // The test runs one way: this class as a parent of the other gives 0x10, the reverse relation
    // alone gives 0x40.
    return TDRIDoIsParent(RIDoHandleOf(this), RIDoHandleOf(o)) ? kCmpDerived : kRIDoCmpIncompatible;
}

TDOMIdImpPtr TDIOOMIdKind::New(uint32_t kind, char const* ioClass) {
    TDOMIdImpPtr id(new (std::nothrow) TDIOOMIdImp(static_cast<RIDoKind>(kind), nullptr));
    if (!id || static_cast<TDIOOMIdImp*>(id.get())->SetIOClass(ioClass) != mgNoErr)
        return TDOMIdImpPtr();
    return id;
}

void RegisterTDIOOMIdKinds() {
    RegisterTDOMIdKinds<TDIOOMIdImp>(kIOKinds);
}
