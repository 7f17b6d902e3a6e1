/*
 * Carries a time stamp through the flat, saved, hashed and compared forms of a descriptor that has
 * no data. The base class does the common work for each form, and the methods here add the stamp
 * to it. Flat access goes through StampedHeader, which finds the header behind typedef wrappers,
 * while saving and loading handle the stamp as one 32-bit value. The data operations only report
 * and return a fixed answer.
 */
#include "typedesc/scalar/TDPolyVIImp.h"

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/scalar/TDOtherReport.h"

namespace {

constexpr uint32_t kTimeStampAt = 4;

// The header behind the typedef wrappers of the whole flat descriptor when
// the time stamp lies within it; null otherwise.
TDIter StampedHeader(TDIter flat) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    // At least 8 bytes must remain: 4 before the stamp and 4 for the stamp itself.
    return inner && inner.Avail() >= kTimeStampAt + TDPolyVIImp::kTimeStampSize ? inner : TDIter();
}

}  // namespace

TDPolyVIImp::TDPolyVIImp(TDIter flat, uint32_t version) : TDImp(flat, version) {
    // A descriptor too short for the stamp is still constructed and keeps the default stamp of 0.
    if (TDIter const inner = StampedHeader(flat))
        m_timeStamp = static_cast<uint32_t>(GetALong(inner.Ptr() + kTimeStampAt));
}

MgErr TDPolyVIImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const {
    // This size must match the single 32-bit value that FlattenTDPartsForSaving writes and
    // ConstructTD reads back.
    return AddSavedRecordSize(kTimeStampSize, size, writer, index);
}

uint32_t TDPolyVIImp::ComputeHash() const {
    // The unsigned sum may wrap. Since the stamp feeds the hash, whatever changes the stamp must
    // also call InvalidateHash.
    return TDImp::ComputeHash() + m_timeStamp;
}

bool TDPolyVIImp::IsSameAs(TDImp const& other) const {
    if (&other == this)
        return true;
    auto const* poly = dynamic_cast<TDPolyVIImp const*>(&other);
    return poly && TDImp::IsSameAs(other) && poly->m_timeStamp == m_timeStamp;
}

TDIter TDPolyVIImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer)
        return outer;
    // The stamp goes in after the base has built the headers, because its place depends on the
    // wrappers in front. GetFlatTDSize counts the 4 extra bytes.
    if (TDIter const inner = StampedHeader(outer))
        SetALong(inner.Ptr() + kTimeStampAt, static_cast<int32_t>(m_timeStamp));
    return outer;
}

MgErr TDPolyVIImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteU32(m_timeStamp);
    return mgNoErr;
}

MgErr TDPolyVIImp::ConstructTD(TDDataReader* reader) {
    InvalidateHash();
    m_timeStamp = reader->ReadU32();
    return mgNoErr;
}

int32_t TDPolyVIImp::GetAlignment(int32_t) const {
    ReportTDOther("What's the caller doing?", __LINE__, kDWarn);
    return 0;
}

MgErr TDPolyVIImp::InflateDefData(void*, int32_t) const {
    ReportTDOther("InflateDefData makes no sense on a polyVI TD.", __LINE__, kDWarn);
    return mgArgErr;
}

int32_t TDPolyVIImp::DeflateData(void*, void*, int32_t) const {
    ReportTDOther("DeflateData makes no sense on a polyVI TD.", __LINE__, kDWarn);
    return 0;
}

int32_t TDPolyVIImp::ShrinkData(void*, void*, int32_t) const {
    ReportTDOther("ShrinkData makes no sense on a polyVI TD.", __LINE__, kDWarn);
    return 0;
}

int32_t TDPolyVIImp::ReadData(BinDataReader*, void*, int32_t, int32_t* err) const {
    ReportTDOther("ReadData does not handle polyVIs!", __LINE__, kDWarn);
    if (err)
        *err = 1;
    return 0;
}

int32_t TDPolyVIImp::CmpTD(TDImp const* other, int32_t) const {
    // The cast of a null pointer yields null, so a null argument is answered like another kind,
    // with 0x100.
    auto const* poly = dynamic_cast<TDPolyVIImp const*>(other);
    if (!poly)
        return 0x100;
    return poly->m_timeStamp == m_timeStamp ? 0 : 1;
}

int32_t TDPolyVIImp::CompareForSorting(TDImp const* other) const {
    auto const* poly = dynamic_cast<TDPolyVIImp const*>(other);
    // Another kind ranks as equal, so this order says nothing between kinds.
    if (!poly)
        return 0;
    // Signed order puts 0x80000000 before 1. Comparing rather than subtracting avoids overflow
    // between distant stamps.
    auto const mine = static_cast<int32_t>(m_timeStamp);
    auto const theirs = static_cast<int32_t>(poly->m_timeStamp);
    return mine == theirs ? 0 : mine > theirs ? 1 : -1;
}
