/*
 * Implements the code-and-identity records that IVI identities list: reading and writing them,
 * comparing them and interning them, with handles on top. Private records can be changed and reset
 * their cached hash when they are. CheckIn instead yields one shared record per distinct content
 * through gIVISubTypeDictionary. Most operations handle the 16-bit code and pass the rest on to
 * the identity, so their errors are mainly the identity's.
 */
#include "typedesc/refnum/TDIVISubType.h"

#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDOMIdKinds.h"

static const char _rcsid_[] = "";

Dictionary<TDIVISubTypeImpPtr, TDIVISubTypeImp> gIVISubTypeDictionary;

namespace {

constexpr char kModule[] = "typedesc/TDIVIOMId";
constexpr int32_t kCodeSize = 2;

}  // namespace

TDIVISubTypeImp::~TDIVISubTypeImp() = default;

TDIVISubTypeImpPtr TDIVISubTypeImp::NewFromFlat(uint8_t const* flat, uint8_t const* end, ZBContext* context,
                                                uint32_t version) {
    // The order test comes before the subtraction, so the difference is not negative. Exactly 2
    // bytes pass here and leave the identity an empty range.
    if (!flat || end < flat || end - flat < kCodeSize)
        return TDIVISubTypeImpPtr();
    // The cast restores the sign: a stored 0xFFFF becomes code -1.
    auto const code = static_cast<int16_t>(GetAWord(flat));
    TDOMIdImpPtr const rido =
        NewRIDoFromFlat(reinterpret_cast<unsigned short const*>(flat + kCodeSize), end, context, version);
    if (!rido)
        return TDIVISubTypeImpPtr();
    return TDIVISubTypeImpPtr(new (std::nothrow) TDIVISubTypeImp(code, rido));
}

// For private records only. An interned record is shared and is looked up by its content, so
// changing one would alter it for every holder.
void TDIVISubTypeImp::SetCode(int16_t code) {
    m_code = code;
    m_hash.Invalidate();
}

void TDIVISubTypeImp::SetRIDo(TDOMIdImpPtr const& rido) {
    m_rido = rido;
    m_hash.Invalidate();
}

int32_t TDIVISubTypeImp::GetFlatTDSize(uint32_t version) const {
    int32_t const rido = m_rido ? m_rido->GetFlatTDSize(version) : 0;
    return rido < 0 ? -1 : kCodeSize + rido;
}

// Checks no room: the caller provides GetFlatTDSize bytes at p. The 0 makes the identity write
// into that space instead of allocating. The code is already written when the identity fails.
bool TDIVISubTypeImp::MakeFlatTD(uint8_t* p, uint32_t version) const {
    SetAWord(p, static_cast<uint16_t>(m_code));
    return !m_rido || m_rido->MakeFlatTD(p + kCodeSize, 0, version);
}

uint32_t TDIVISubTypeImp::GetHashValue() const {
    // The code is sign-extended and the sum wraps in 32 bits: code -1 with an identity hash of 10
    // gives 9.
    return m_hash.Get(
        [this] { return static_cast<uint32_t>(static_cast<int32_t>(m_code)) + (m_rido ? m_rido->GetHashValue() : 0); });
}

bool TDIVISubTypeImp::IsSameAs(TDIVISubTypeImp const& other) const {
    if (m_code != other.m_code)
        return false;
    // Settles the cases with a missing identity first, so that the dereference below has two
    // identities.
    if (!m_rido || !other.m_rido)
        return !m_rido && !other.m_rido;
    return m_rido->IsSameAs(*other.m_rido);
}

TDIVISubTypeImpPtr TDIVISubTypeImp::CloneOrCheckOut() const {
    TDOMIdImpPtr const rido = m_rido ? m_rido->CloneOrCheckOut() : TDOMIdImpPtr();
    // Tells a failed copy from a record that has no identity to copy; the latter is cloned without
    // one.
    if (m_rido && !rido)
        return TDIVISubTypeImpPtr();
    return TDIVISubTypeImpPtr(new (std::nothrow) TDIVISubTypeImp(m_code, rido));
}

TDIVISubTypeImpPtr TDIVISubTypeImp::CheckIn() const {
    // The search uses this record itself, so a hit needs no copy. On a miss the identity is
    // checked in first, because an interned record must not hold one that can still change.
    if (TDIVISubTypeImpPtr found = gIVISubTypeDictionary.Find(*this))
        return found;
    TDOMIdImpPtr const rido = m_rido ? m_rido->CheckIn() : TDOMIdImpPtr();
    if (m_rido && !rido)
        return TDIVISubTypeImpPtr();
    TDIVISubTypeImpPtr copy(new (std::nothrow) TDIVISubTypeImp(m_code, rido));
    if (!copy)
        return copy;
    // The hash is there before any other thread can see the copy.
    copy->GetHashValue();
    // If the copy cannot be entered it is dropped: handing it out would give an equal record that
    // is not the interned one.
    if (gIVISubTypeDictionary.Add(copy) != mgNoErr)
        return TDIVISubTypeImpPtr();
    return copy;
}

// Reads in the order FlattenRIDoPartsForSaving writes. After a failure the record has the new code
// but no identity, and PutSubType would refuse it.
MgErr TDIVISubTypeImp::ConstructRIDo(TDDataReader* reader) {
    m_hash.Invalidate();
    m_code = reader->ReadI16();
    m_rido = NewRIDoFromReader(reader);
    return m_rido ? mgNoErr : mFullErr;
}

MgErr TDIVISubTypeImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    *size = kCodeSize;
    if (!m_rido)
        return mgNoErr;
    int32_t rido = 0;
    MgErr const err = m_rido->GetFlatSizeForSaving(&rido, writer);
    *size += rido;
    return err;
}

MgErr TDIVISubTypeImp::FlattenRIDoForSaving(TDDataWriter* writer) const {
    return m_rido ? m_rido->FlattenRIDoForSaving(writer) : mgNoErr;
}

MgErr TDIVISubTypeImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    // A write error is not looked at here; TDIVIOMIdImp::FlattenRIDoPartsForSaving asks the writer
    // for it after the last record.
    writer->WriteI16(m_code);
    return m_rido ? m_rido->FlattenRIDoPartsForSaving(writer) : mgNoErr;
}

int32_t TDIVISubTypeImp::CompareForSorting(TDIVISubTypeImp const* other) const {
    // Widened to 32 bits, the difference cannot overflow: -32768 against 32767 gives -65535. other
    // must not be null.
    if (int32_t const d = static_cast<int32_t>(m_code) - other->m_code)
        return d;
    // With one identity missing this is 0 - 1 = -1 or 1 - 0 = 1; with both missing it is 0.
    if (!m_rido || !other->m_rido)
        return static_cast<int32_t>(static_cast<bool>(m_rido)) - static_cast<int32_t>(static_cast<bool>(other->m_rido));
    return m_rido->CompareForSorting(other->m_rido.get());
}

size_t PurgeIVISubTypeDictionary() {
    return gIVISubTypeDictionary.Purge();
}

bool TDRIVISubType::HasInternals() const {
    if (m_imp)
        return true;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "This type descriptor has no internals!";
    return false;
}

template <bool kWritable>
TDIVISubTypeHandle<kWritable>::TDIVISubTypeHandle(int16_t code, TDROMId const& rido)
    : TDRIVISubType(TDIVISubTypeImpPtr(new (std::nothrow) TDIVISubTypeImp(code, rido.GetTDOMIdImpPtr()))) {
    // When checking in fails, m_imp becomes null and the handle is a null handle.
    if (!kWritable && m_imp)
        m_imp = m_imp->CheckIn();
}

template <bool kWritable>
int32_t TDIVISubTypeHandle<kWritable>::GetCode() const {
    if constexpr (kWritable)
        return m_imp ? m_imp->GetCode() : 0;
    else
        return HasInternals() ? m_imp->GetCode() : 0;
}

template <bool kWritable>
std::conditional_t<kWritable, TDWOMId, TDROMIdConst> TDIVISubTypeHandle<kWritable>::GetRIDo() const {
    using Handle = std::conditional_t<kWritable, TDWOMId, TDROMIdConst>;
    // HasInternals reports only a missing record. A record without identity gives a handle on a
    // null pointer, unreported.
    return HasInternals() ? Handle(m_imp->GetRIDoImpPtr()) : Handle();
}

// Const because the handle itself does not change; the record does, and every handle that shares
// it sees the new code.
template <bool kWritable>
MgErr TDIVISubTypeHandle<kWritable>::SetCode(int16_t code) const
    requires kWritable
{
    if (!m_imp)
        return bogusError;
    m_imp->SetCode(code);
    return mgNoErr;
}

template <bool kWritable>
MgErr TDIVISubTypeHandle<kWritable>::SetRIDo(TDROMId const& rido) const
    requires kWritable
{
    if (!m_imp)
        return bogusError;
    // The record shares the identity it is given and makes no copy.
    m_imp->SetRIDo(rido.GetTDOMIdImpPtr());
    return mgNoErr;
}

template class TDIVISubTypeHandle<false>;
template class TDIVISubTypeHandle<true>;
