// Builds arbitrary bytes, after one selector byte, as a flat type descriptor
// through the bounded entry point; when it is measurement data, a default
// datum of it goes through the default test, a copy, conversions into and
// from the selected flavor's own datum (the low five bits of the selector),
// into and from dynamic data, and into a number and a Boolean, then is freed.
// Every step must stay inside the data laid out by the carried clusters.
#include <cstddef>
#include <cstdint>

#include "DataFuzzSupport.h"
#include "data/core/TDParts.h"
#include "data/dataptr/ZBDataPtr.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTRegistry.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"

namespace {

// The largest datum this target lays out.
constexpr int32_t kMaxDatumBytes = 1 << 16;

// A default datum, freed with its handles.
class Datum {
public:
    explicit Datum(TDR const& td) : m_p(NewDefaultDatum(td)) {}
    ~Datum() { DisposeDefaultDatum(&m_p); }
    Datum(Datum const&) = delete;
    Datum& operator=(Datum const&) = delete;
    unsigned char* Data() const { return m_p.Data(); }

private:
    ZBDataPtr m_p;
};

void Operate(TDR const& td, int32_t otherFlavor) {
    Datum const datum(td);
    if (!datum.Data())
        return;
    int32_t const flavor = TDRMeasureData(td.GetTDImpPtr(), 1).GetFlavor();
    if (MDTBuiltIn const* const cls = MDTClassFromFlavor(flavor))
        cls->IsDefaultMeasureData(datum.Data(), LayoutOf(td));
    Datum const copy(td);
    if (copy.Data())
        td.CopyData(datum.Data(), copy.Data(), nullptr, 0);
    for (int32_t to : {otherFlavor, 9}) {
        TDR const own = MDTTDRFromFlavor(to);
        if (own.IsEmpty())
            continue;
        Datum const other(own);
        if (!other.Data())
            continue;
        td.CopyDataConvert(own, datum.Data(), other.Data(), 0);
        own.CopyDataConvert(td, other.Data(), datum.Data(), 0);
    }
    double number = 0.75;
    uint8_t boolean = 1;
    td.CopyDataConvert(TDRFloat64(), datum.Data(), &number, 0);
    TDRFloat64().CopyDataConvert(td, &number, datum.Data(), 0);
    TDRBoolean().CopyDataConvert(td, &boolean, datum.Data(), 0);
}

// Fixed and bounded sizes are allocated as declared, up to 2^31 bytes; the
// data operations' own targets bound them. Looked for at every depth, also
// in the carried clusters of nested measurement data.
bool HoldsBoundedOrFixed(TDR const& td) {
    if (td.IsEmpty())
        return false;
    if (td.ContainsBoundedOrFixed())
        return true;
    if (td.IsMDT())
        return HoldsBoundedOrFixed(LayoutOf(td));
    if (td.IsArrayBase())
        return HoldsBoundedOrFixed(EltOf(td));
    for (int32_t i = 0; td.IsClust() && i < NumElts(td); ++i) {
        if (HoldsBoundedOrFixed(EltAt(td, i)))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 2 || size > kFlatTDMaxSize)
        return 0;
    TDR const td = TDRFromFlatTD(data + 1, static_cast<uint32_t>(size - 1), 0, 0);
    if (td.IsEmpty() || !td.IsMDT() || td.DataSizeCore(0) > kMaxDatumBytes || HoldsBoundedOrFixed(td))
        return 0;
    Operate(td, data[0] & 0x1F);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}
