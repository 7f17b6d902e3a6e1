// The clusters of fixed shape that other parts of the engine look for: the
// error cluster of VIs, the chart history and the FPDCO operation data.
#include <initializer_list>

#include "manager/numeric/NumTypes.h"
#include "manager/text/ZbString.h"
#include "typedesc/container/TDCluster.h"

namespace {

constexpr TDTypeCode kInt16Code = 0x02;
constexpr TDTypeCode kInt32Code = 0x03;
constexpr TDTypeCode kUInt32Code = 0x07;
// Bit 0x10 of a numeric code marks an enumeration or units.
constexpr TDTypeCode kAttributeBit = 0x10;

bool IsNumericCode(TDTypeCode code) {
    int32_t const low = code & 0xFF;
    return low >= 1 && low <= 30;
}

bool IsUnnamed(TDImp const* td, TDTypeCode code) {
    return td && td->GetTypeCode() == code && !td->HasName();
}

bool HasNameIn(TDImp const* td, std::initializer_list<char const*> names) {
    ConstPStr const name = td ? td->GetName() : nullptr;
    if (!name)
        return false;
    for (char const* wanted : names) {
        uint8_t p[256];
        CToPStr(wanted, p);
        if (PStrCmp(name, p) == 0)
            return true;
    }
    return false;
}

// The chart history's first and last element: a cluster of three unnamed
// Int32 and an array.
bool IsChartHistPart(TDImp const* td) {
    return td && td->IsClust() && td->GetNumElts() == 4 && IsUnnamed(td->GetEltTDImpAt(0), kInt32Code) &&
           IsUnnamed(td->GetEltTDImpAt(1), kInt32Code) && IsUnnamed(td->GetEltTDImpAt(2), kInt32Code) &&
           td->GetEltTDImpAt(3) && td->GetEltTDImpAt(3)->IsArray();
}

// The FPDCO operation data's first element: "udf", a cluster of three
// named UInt32.
bool IsFPDCOHeader(TDImp const* td) {
    if (!td || !td->IsClust() || td->GetNumElts() != 3 || !HasNameIn(td, {"udf"}))
        return false;
    for (uint32_t i = 0; i < 3; ++i) {
        TDImp const* const e = td->GetEltTDImpAt(i);
        if (!e || e->GetTypeCode() != kUInt32Code || !e->HasName())
            return false;
    }
    return true;
}

}  // namespace

bool TDClusterImp::IsErrorCluster(int32_t anyInteger) const {
    if (m_elts.size() != 3 || !m_elts[0]->IsBool() || !m_elts[1]->IsNumeric() || !m_elts[2]->IsStringBase())
        return false;
    TDTypeCode const code = m_elts[1]->GetTypeCode();
    if (code == kInt32Code)
        return true;
    int32_t const numClass = GetNumClass(code);
    return anyInteger && IsNumericCode(code) && (numClass == kNumClassSigned || numClass == kNumClassUnsigned);
}

bool TDClusterImp::IsChartHistTD() const {
    return m_cache.Answer(TDClusterCache::kChartHistory, [this] {
        return m_elts.size() == 6 && IsChartHistPart(m_elts[0].get()) && IsUnnamed(m_elts[1].get(), kInt32Code) &&
               IsUnnamed(m_elts[2].get(), kInt16Code) && IsUnnamed(m_elts[3].get(), kInt16Code) &&
               IsUnnamed(m_elts[4].get(), kUInt32Code) && IsChartHistPart(m_elts[5].get());
    });
}

bool TDClusterImp::IsFPDCOOpData() const {
    return m_cache.Answer(TDClusterCache::kFPDCOOpData, [this] {
        if (m_elts.size() != 6 || !IsFPDCOHeader(m_elts[0].get()))
            return false;
        // Elements 2 to 5 are of element 1's type, with or without its units.
        TDTypeCode const t = m_elts[1]->GetTypeCode();
        TDTypeCode const plain = IsNumericCode(t) ? t & ~kAttributeBit : t;
        auto const fits = [t, plain](TDImp const* e, std::initializer_list<char const*> names) {
            return (e->GetTypeCode() == t || e->GetTypeCode() == plain) && HasNameIn(e, names);
        };
        return fits(m_elts[2].get(), {"dfd"}) && fits(m_elts[3].get(), {"txd", "exd"}) &&
               fits(m_elts[4].get(), {"old", "txd"}) && fits(m_elts[5].get(), {"ext", "old"});
    });
}
