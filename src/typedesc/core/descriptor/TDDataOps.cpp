/*
 * Reads, copies, clears, releases and converts the data that descriptors describe. Conversions
 * enter through the handle classes, which reject null arguments, and go on to CopyDataConvertImp,
 * which sends data bound for a variant to the variant service and the rest to the source's
 * CopyDataConvertCore. Services come from a table of function pointers, and an absent one yields
 * mgNotSupported. A thread-local word marks conversions made for a probe and is put back when each
 * conversion returns.
 */
#include "typedesc/core/descriptor/TDDataOps.h"

#include <cstring>

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

thread_local int32_t lCopyingForProbe = 0;
thread_local ZBContext* gCopyDataConvertSourceContextForProbe = nullptr;

namespace {

constexpr char kModule[] = "typedesc/TD";
constexpr int32_t kProbeOption = 0x4;
// The kind of dynamic measurement data among the conversions of that layer.
constexpr int32_t kDynamicDataKind = 9;

// A variant source going into a variant is left to the source's own CopyDataConvertCore, so it is
// not wrapped a second time.
bool ConvertsIntoVariant(TDImp const* src, TDImp const* dst) {
    return dst->IsZbVariant() && !src->IsZbVariant();
}

MgErr StoreIntoVariant(void const* srcData, TDR const& src, void* dstData) {
    auto const store = GetTDServices().storeIntoVariant;
    return store ? store(srcData, src, dstData) : mgNotSupported;
}

// Restores the probe word of this thread when the conversion ends.
class ProbeScope {
public:
    // Without the option the word stays as it is, so a conversion nested inside a probe still
    // counts as part of the probe.
    explicit ProbeScope(int32_t options) : m_saved(lCopyingForProbe) {
        if (options & kProbeOption)
            lCopyingForProbe = 1;
    }
    ~ProbeScope() { lCopyingForProbe = m_saved; }
    ProbeScope(ProbeScope const&) = delete;
    ProbeScope& operator=(ProbeScope const&) = delete;

private:
    int32_t m_saved;
};

}  // namespace

bool IsNumericTypeCode(int32_t code) {
    // Only the low byte decides, so bits above it do not matter: 0x4003 gives 3 and is numeric,
    // 0x0021 gives 33 and is not.
    int32_t const low = code & 0xFF;
    return low >= 1 && low <= 30;
}

bool IsRealNumericTypeCode(int32_t code) {
    return IsNumericTypeCode(code) && GetNumClass(code) != kNumClassComplex;
}

MgErr ReportRefusedConversion(char const* module, int line, TDImp const* dst, TDImp const* src) {
    DebugStream(module, line, _rcsid_, kDWarn)
        << "CopyDataConvert tcDst=0x" << DbgFmtNum(static_cast<long>(dst->GetTypeCode()), "%lx") << ", tcSrc=0x"
        << DbgFmtNum(static_cast<long>(src->GetTypeCode()), "%lx");
    return mgArgErr;
}

MgErr CopyDataConvertImp(TDImp const* src, TDImp const* dst, void const* srcData, void* dstData, int32_t options) {
    if (!src || !dst)
        return bogusError;
    ProbeScope const probe(options);
    if (ConvertsIntoVariant(src, dst))
        return StoreIntoVariant(srcData, TDR(TDImpPtr(const_cast<TDImp*>(src)), 1), dstData);
    return src->CopyDataConvertCore(dst, srcData, dstData, options);
}

// Stops at the first failing element and leaves the earlier ones converted. A null dst gets stride
// 0 and is refused with bogusError by the first element's conversion; with n of 0 or less nothing
// is attempted and the result is mgNoErr.
MgErr TDImp::CopyDataConvertRun(TDImp const* dst, void const* src, void* dstData, int32_t n, int32_t options) const {
    auto const* from = static_cast<uint8_t const*>(src);
    auto* to = static_cast<uint8_t*>(dstData);
    size_t const srcSize = static_cast<size_t>(DataSizeCore(0));
    size_t const dstSize = dst ? static_cast<size_t>(dst->DataSizeCore(0)) : 0;
    for (int32_t i = 0; i < n; ++i, from += srcSize, to += dstSize) {
        if (MgErr err = CopyDataConvertImp(this, dst, from, to, options))
            return err;
    }
    return mgNoErr;
}

int32_t TDImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t*) const {
    if (!reader || !reader->GetBuffer())
        return 0;
    if (IsBoolU16())
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Can't flatten old stlye boolean.";
    int32_t const size = DataSizeCore(0);
    // The product is formed in 64 bits because the byte count handed to the reader has 32:
    // 1,073,741,824 elements of 8 bytes make 8,589,934,592, which a plain cast would turn into 0.
    // A count or size of 0 or less asks for no bytes.
    uint64_t const bytes = count > 0 && size > 0 ? static_cast<uint64_t>(count) * static_cast<uint32_t>(size) : 0;
    if (bytes > UINT32_MAX)
        return 0;
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    if (IsBoolU16() && size == 2) {
        // The stream holds the words in the converter's order, as written.
        auto* out = static_cast<uint8_t*>(data);
        for (int32_t i = 0; i < count && !reader->GetError(); ++i) {
            uint16_t const word = reader->ReadU16();
            // With null data the words are still consumed but not stored, and a word whose read
            // failed is dropped too. memcpy is used because the destination need not be aligned.
            if (out && !reader->GetError())
                std::memcpy(out + 2 * i, &word, sizeof word);
        }
    } else {
        reader->ReadBytes(data, static_cast<uint32_t>(bytes));
    }
    // Taken from the buffer's own counter, so a read that ends early reports what was consumed,
    // not what was requested.
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}

// This base version copies numeric scalars only, by the size of their type code; other codes are
// reported and refused with dst untouched.
MgErr TDImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    TDTypeCode const code = GetTypeCode();
    if (!IsNumericTypeCode(code)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "CopyData bad type=0x" << DbgFmtNum(code, "%x");
        return mgArgErr;
    }
    MoveBlock(src, dst, static_cast<uint32_t>(GetNumSize(code)));
    return mgNoErr;
}

int32_t TDImp::ReleaseDataRun(void* start, int32_t n) const {
    auto* at = static_cast<uint8_t*>(start);
    int32_t const eltSize = DataSizeCore(0);
    // A negative size becomes stride 0 here, as its cast to size_t would be a huge step.
    size_t const size = eltSize > 0 ? static_cast<size_t>(eltSize) : 0;
    int32_t released = 0;
    for (int32_t i = 0; i < n; ++i, at += size)
        released += DeflateData(at, at + size, 1);
    return released;
}

// An error ends the run at once; elements copied before it stay in dst, and the caller has to deal
// with them.
MgErr TDImp::CopyDataRun(void const* src, void* dst, int32_t n, int32_t options, ZBContext* context) const {
    auto const* from = static_cast<uint8_t const*>(src);
    auto* to = static_cast<uint8_t*>(dst);
    size_t const size = static_cast<size_t>(DataSizeCore(0));
    for (int32_t i = 0; i < n; ++i, from += size, to += size) {
        if (MgErr err = CopyData(from, to, options, context))
            return err;
    }
    return mgNoErr;
}

// The return value tells whether the pair belongs here, and *err how it went: a missing service
// gives true with mgNotSupported. On false *err is not written, so callers must initialize it.
bool ConvertIntoForeignData(TDImp const* src, TDImp const* dst, void const* srcData, void* dstData, int32_t options,
                            MgErr* err) {
    TDTypeCode const code = src->GetTypeCode();
    if (dst->IsRapidelDynamic() && IsRealNumericTypeCode(code)) {
        auto const convert = GetTDServices().convertDynamicData;
        *err = convert ? convert(srcData, dstData, -code, kDynamicDataKind, options, TDR(TDImpPtr(const_cast<TDImp*>(src)), 1),
                                      TDR(TDImpPtr(const_cast<TDImp*>(dst)), 1)) : mgNotSupported;
        return true;
    }
    // The whole code is compared, not its low byte, so an Int32 code with higher bits set is not
    // accepted.
    if (dst->IsUserDefinedRef() && (code == 0x03 || code == 0x07)) {
        auto const reg = GetTDServices().registerUserDefinedSession;
        // A null srcData registers the value 0.
        uint32_t value = 0;
        if (srcData)
            MoveBlock(srcData, &value, sizeof value);
        *err = reg ? reg(value, dstData, TDR(TDImpPtr(const_cast<TDImp*>(dst)), 1)) : mgNotSupported;
        return true;
    }
    return false;
}

MgErr TDImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const {
    MgErr err = mgNoErr;
    ConvertIntoForeignData(this, dst, src, dstData, options, &err);
    return err;
}

// Default data is all zero bytes here; a size of 0 or less clears nothing and still succeeds.
MgErr TDImp::ResetToDefaultData(void* data) const {
    int32_t const size = DataSizeCore(0);
    if (size > 0)
        ClearMem(data, static_cast<uint32_t>(size));
    return mgNoErr;
}

MgErr TDR::CopyDataConvert(TDR const& dst, void const* srcData, void* dstData, int32_t options) const {
    // Data pointers are tested before descriptors, so when both are missing the answer is
    // mgArgErr.
    if (!srcData || !dstData)
        return mgArgErr;
    if (!m_imp || !dst.m_imp)
        return bogusError;
    return CopyDataConvertImp(m_imp.get(), dst.m_imp.get(), srcData, dstData, options);
}

MgErr TDW::CopyDataConvert(TDR const& dst, void const* srcData, void* dstData, int32_t options) const {
    if (!srcData || !dstData)
        return mgArgErr;
    if (!m_imp || !dst.GetTDImpPtr())
        return bogusError;
    // Handled here so that the variant service receives the checked-in descriptor instead of this
    // handle's own. The branch bypasses CopyDataConvertImp, which is why it needs its own probe
    // scope.
    if (ConvertsIntoVariant(m_imp.get(), dst.GetTDImpPtr().get())) {
        ProbeScope const probe(options);
        return StoreIntoVariant(srcData, TDR(CheckInTD(m_imp.get()), 1), dstData);
    }
    return TDR::CopyDataConvert(dst, srcData, dstData, options);
}
