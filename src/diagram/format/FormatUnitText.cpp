#include "diagram/format/FormatUnitText.h"

#include "diagram/format/FormatSpecText.h"
#include "diagram/format/UnitParser.h"
#include "diagram/format/UnitString.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/core/TDHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"

MgErr ApplyUnitText(FormatSpecifier const& spec, TDR const& td, void const* data, int32_t plain, double scaled[2],
                    std::string* label) {
    TDRUnits const units = TDRNumeric(td.GetTDImpPtr(), 1).GetUnits();
    if (spec.unit.empty()) {
        char buffer[256];
        int32_t const n = UnitStringOf(units, buffer, sizeof buffer);
        label->assign(buffer, static_cast<size_t>(n < 0 ? 0 : (n > 255 ? 255 : n)));
        return mgNoErr;
    }
    double offset = 0;
    double factor = 0;
    int16_t prefix = 0;
    if (!UnitTextToConversion(spec.unit.data(), static_cast<int32_t>(spec.unit.size()), &offset, &factor, units,
                              &prefix) ||
        factor == 0) {
        *label = "?" + spec.unit;
        return mgNoErr;
    }
    bool const complex = plain >= kNumComplexSingle && plain <= kNumComplexExtended;
    scaled[0] = scaled[1] = 0;
    if (data)
        ConvertNum(plain, data, complex ? kNumComplexDouble : kNumDouble, scaled);
    scaled[0] = scaled[0] / factor - offset;
    scaled[1] /= factor;
    *label = spec.unit;
    return mgNoErr;
}
