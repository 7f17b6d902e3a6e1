/*
 * Moves Boolean data between the one-byte layout and the old 16-bit word, and keeps the
 * descriptor's flags in step with its flat form. TDBooleanImp covers both layouts through a style
 * flag, whereas TDBooleanU16Imp is fixed to the word. Conversions go through small helpers that
 * read a value in the source's layout and store it in the destination's. Reading picks the layout
 * from the version of the data, not from the style.
 */
#include "typedesc/scalar/TDBooleanImp.h"

#include <cstring>
#include <new>

#include "manager/format/BinDataReader.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/scalar/TDOtherReport.h"

namespace {

constexpr uint16_t kOldTrue = 0x8000;
// The last version whose flattened Booleans are old words.
constexpr uint32_t kLastOldBooleanVersion = 0x04502003;
constexpr int32_t kDynamicDataKind = 9;
constexpr int32_t kMismatch = 0x100;

// Only bit 15 decides, so 0x8001 is true and 0x0001 is false. The memcpy lets the word sit at an
// odd address.
bool OldDatum(void const* p) {
    uint16_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & kOldTrue) != 0;
}

void PutOldDatum(void* p, bool value) {
    uint16_t const word = value ? kOldTrue : 0;
    std::memcpy(p, &word, sizeof word);
}

// The value of a Boolean datum of the type: a word in the old layout.
bool BooleanDatum(TDImp const* td, void const* p) {
    // IsBoolU16 is true for TDBooleanU16Imp and for a TDBooleanImp in 16-bit style, so both read
    // as words.
    return td->IsBoolU16() ? OldDatum(p) : *static_cast<uint8_t const*>(p) != 0;
}

// Stores the value in the layout of the Boolean type td.
void PutBooleanDatum(TDImp const* td, void* p, bool value) {
    if (td->IsBoolU16())
        PutOldDatum(p, value);
    else
        *static_cast<uint8_t*>(p) = value ? 1 : 0;
}

}  // namespace

TDBooleanImp::TDBooleanImp(TDIter flat, uint32_t version) : TDScalarLeaf(flat, version) {
    // The marker sits on the outermost header, so the whole descriptor is inspected before any
    // typedef wrapper is skipped.
    TDIter const whole = FlatTDWhole(flat);
    SetMarked(whole && (FlatTDFlags(whole) & kFlatFlagEphemeral));
}

void TDBooleanImp::SetFlag(uint32_t bit, int32_t on) {
    m_flags = on ? m_flags | bit : m_flags & ~bit;
    // The style bit changes what GetTypeCode answers, so a hash computed earlier must not survive
    // a flag change.
    InvalidateHash();
}

TDTypeCode TDBooleanImp::GetTypeCode() const {
    return IsU16Style() ? TDBooleanU16Imp::kCode : kCode;
}

TDImpPtr TDBooleanImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDBooleanImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

TDIter TDBooleanImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    // The base has to lay out the header first. The bit is then ORed into byte 2, which leaves the
    // other flags there intact; a null result is passed back untouched.
    if (outer && IsMarked())
        outer.Ptr()[2] |= kFlatFlagEphemeral;
    return outer;
}

int32_t TDBooleanImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    uint32_t const version = ReaderDataVersion(reader);
    // Version 0 takes the base path as well. The bound is inclusive: 0x04502003 still reads words,
    // 0x04502004 does not.
    if (version == 0 || version > kLastOldBooleanVersion)
        return TDImp::ReadData(reader, data, count, err);
    if (!reader || !reader->GetBuffer())
        return 0;
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    // A count other than 1 is only reported; the loop below still reads every word.
    if (count != 1)
        ReportTDOther("should not be doing multiple old bools", __LINE__, kDWarn);
    auto* out = static_cast<uint8_t*>(data);
    int32_t i = 0;
    for (; i < count && !reader->GetError(); ++i) {
        // The word is consumed even without an output buffer, so the stream position stays right.
        // Words 0x8000 and 0x0000 store 1 and 0 and advance it by 4 bytes.
        uint16_t const word = reader->ReadU16();
        // Checked after the read, so a word whose own read failed is stored as false, as is each
        // word read while the caller's error is already set.
        bool const failed = (err && *err) || reader->GetError();
        if (out)
            out[i] = !failed && (word & kOldTrue) ? 1 : 0;
    }
    // A reader in error reads nothing more: the rest is false.
    if (out && i < count)
        std::memset(out + i, 0, static_cast<size_t>(count - i));
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}

MgErr TDBooleanImp::CopyData(void const* src, void* dst, int32_t options, ZBContext*) const {
    // The style wins over option bit 0. A source byte of 7 becomes 0x8000 under that option, but
    // stays 7 in the plain copy.
    if (IsU16Style())
        *static_cast<uint8_t*>(dst) = OldDatum(src) ? 1 : 0;
    else if (options & 1)
        PutOldDatum(dst, *static_cast<uint8_t const*>(src) != 0);
    else
        *static_cast<uint8_t*>(dst) = *static_cast<uint8_t const*>(src);
    return mgNoErr;
}

MgErr TDBooleanImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const {
    // Dynamic destinations are handled before the Boolean test, which would refuse them. The
    // service receives the negated type code, -33 for the byte layout and -32 in 16-bit style, and
    // its absence gives mgNotSupported.
    if (dst->IsRapidelDynamic()) {
        auto const convert = GetTDServices().convertDynamicData;
        return convert ? convert(src, dstData, -static_cast<int16_t>(GetTypeCode()), kDynamicDataKind, options,
                               TDR(TDImpPtr(const_cast<TDBooleanImp*>(this)), 1),
                               TDR(TDImpPtr(const_cast<TDImp*>(dst)), 1))
                       : mgNotSupported;
    }
    if (!dst->IsBool())
        return RefuseConversion(dst, this, __LINE__);
    // A byte copied into a word would read back false on either byte order,
    // so a word on either side converts by value; a byte goes as it stands.
    if (IsU16Style() || dst->IsBoolU16())
        PutBooleanDatum(dst, dstData, BooleanDatum(this, src));
    else
        *static_cast<uint8_t*>(dstData) = *static_cast<uint8_t const*>(src);
    return mgNoErr;
}

int32_t TDBooleanImp::CmpTD(TDImp const* other, int32_t) const {
    // The style is ignored here: a byte Boolean and one in 16-bit style compare as equal.
    return other && other->IsBool() ? 0 : kMismatch;
}

TDImpPtr TDBooleanU16Imp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDBooleanU16Imp(gNullNameImpPtr, gNullTypedefImpPtr));
}

MgErr TDBooleanU16Imp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    *static_cast<uint8_t*>(dst) = OldDatum(src) ? 1 : 0;
    return mgNoErr;
}

MgErr TDBooleanU16Imp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    // Both predicates are asked because TDBooleanU16Imp overrides only IsBoolU16.
    if (!dst->IsBool() && !dst->IsBoolU16())
        return RefuseConversion(dst, this, __LINE__);
    PutBooleanDatum(dst, dstData, OldDatum(src));
    return mgNoErr;
}

int32_t TDBooleanU16Imp::CmpTD(TDImp const* other, int32_t) const {
    // A TDBooleanImp in 16-bit style also matches, since it answers IsBoolU16.
    return other && other->IsBoolU16() ? 0 : kMismatch;
}
