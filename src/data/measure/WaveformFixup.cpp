/*
 * Wraps each input in an Operand, so that one waveform and an array of them are read the same way,
 * then runs one of two jobs chosen by a flag. The check compares sample intervals element by
 * element; the copy converts the second input's waveforms into the output when the first input is
 * a single waveform. An empty input makes either job succeed without doing anything.
 */
#include "data/measure/WaveformFixup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "data/core/CopyData.h"
#include "data/measure/MDTRegistry.h"
#include "data/measure/WaveformFields.h"
#include "typedesc/measure/TDMeasureFlavor.h"

namespace {

constexpr double kNearZeroLog = -6.0;
constexpr double kRelativeDigits = 6.0;

// One operand: a single Float64 waveform or the handle variable of a
// one-dimensional array of them.
class Operand {
public:
    // Members are initialised in the order they are declared: m_datum needs m_wave and m_elements
    // needs m_datum, so the declarations below must keep their order.
    Operand(void* datum, bool array)
        : m_wave(MDTTDRFromFlavor(kFloat64WaveformFlavor)),
          m_array(array),
          m_datum(array ? ZBDataPtr(MDTArrayTDRFromFlavor(kFloat64WaveformFlavor), datum) : ZBDataPtr(m_wave, datum)),
          m_elements(array ? std::optional<ArrayElements>(m_datum) : std::nullopt),
          m_fields(CachedClusterFields(m_wave)) {}
    int32_t Count() const { return m_array ? m_datum.GetNumElts() : 1; }
    ZBDataPtr Element(int32_t i) const { return m_array ? (*m_elements)[i] : m_datum; }
    double Dt(int32_t i) const {
        unsigned char const* const at = m_array ? m_elements->Address(i) : m_datum.Data();
        // Without an address or a known in-place layout, the interval is fetched through the field
        // lookup instead.
        if (!at || !m_fields || !m_fields->wave.timing)
            return WaveField(Element(i), kWaveDt).GetDBL();
        double dt = 0;
        std::memcpy(&dt, at + m_fields->wave.dt, sizeof dt);
        return dt;
    }
    TDR const& WaveType() const { return m_wave; }

private:
    TDR m_wave;
    bool m_array;
    ZBDataPtr m_datum;
    std::optional<ArrayElements> m_elements;
    ClusterFields const* m_fields;
};

MgErr Check(Operand const& a, Operand const& b) {
    int32_t const na = a.Count(), nb = b.Count();
    if (na == 0 || nb == 0)
        return mgNoErr;
    int32_t n = std::min(na, nb);
    // A count of 1 is matched against every element of the other side: 1 and 5 give five
    // comparisons, while 3 and 5 give three.
    if (n == 1)
        n = std::max(na, nb);
    for (int32_t i = 0; i < n; ++i)
        if (!DTNearlyEqual(a.Dt(na > 1 ? i : 0), b.Dt(nb > 1 ? i : 0)))
            return kDtMismatchErr;
    return mgNoErr;
}

MgErr Copy(Operand const& first, Operand const& second, Operand const& out) {
    if (out.Count() == 0 || first.Count() != 1 || second.Count() < 2)
        return mgNoErr;
    int32_t const n = std::min(out.Count(), second.Count());
    MgErr err = mgNoErr;
    // Stops at the first failed conversion; elements already converted stay in the output.
    for (int32_t i = 0; i < n && err == mgNoErr; ++i)
        err = CopyDataConvertTDR(second.WaveType(), out.WaveType(), second.Element(i).Data(), out.Element(i).Data(), 1);
    return err;
}

}  // namespace

bool DTNearlyEqual(double x, double y) {
    if (std::isnan(x) || std::isnan(y))
        return false;
    if (std::isinf(x) || std::isinf(y))
        return x == y;
    double const diff = std::fabs(x - y);
    if (diff == 0.0)
        return true;
    // With one side zero, diff is itself the larger magnitude and the relative test would find 0
    // digits, so an absolute limit applies: 0 and 5e-7 give about -6.3, which passes.
    if (x == 0.0 || y == 0.0)
        return std::log10(diff) <= kNearZeroLog;
    double const m = std::max(std::fabs(x), std::fabs(y));
    // For 1.0 and 1.0000005 the gap is about 6.3 digits, so they agree; 1.0 and 1.0001 give about
    // 4 and do not.
    return std::fabs(std::log10(m) - std::log10(diff)) >= kRelativeDigits;
}

extern "C" MgErr PrimitiveDDTFixup(void* first, void* second, void* output, int32_t flags) {
    bool const firstArray = (flags & kFixupFirstArray) != 0;
    bool const secondArray = (flags & kFixupSecondArray) != 0;
    Operand const a(first, firstArray), b(second, secondArray);
    // The check returns before output is wrapped, so output is not used in this mode.
    if (flags & kFixupCheck)
        return Check(a, b);
    return Copy(a, b, Operand(output, firstArray || secondArray));
}
