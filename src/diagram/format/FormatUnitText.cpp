#include "diagram/format/FormatUnitText.h"

#include "diagram/format/FormatSpecText.h"
#include "diagram/format/UnitParser.h"
#include "diagram/format/UnitString.h"
#include "diagram/format/UnitTable.h"
#include "manager/format/NumText.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"

MgErr ApplyUnitText(FormatSpecifier const& spec, TDR const& td, void const* data, int32_t plain, double scaled[2],
                    std::string* label, int32_t* prefix) {
    *prefix = kNoPrefixExponent;
    TDRUnits const units = TDRNumeric(td.GetTDImpPtr(), 1).GetUnits();
    if (spec.unit.empty()) {
        char buffer[256];
        int32_t const n = UnitStringOf(units, buffer, sizeof buffer);
        label->assign(buffer, static_cast<size_t>(n < 0 ? 0 : (n > 255 ? 255 : n)));
        return mgNoErr;
    }
    double offset = 0;
    double factor = 0;
    int16_t decade = 0;
    if (!UnitTextToConversion(spec.unit.data(), static_cast<int32_t>(spec.unit.size()), &offset, &factor, units,
                              &decade) ||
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
    *prefix = decade == kNoPrefix ? kNoPrefixExponent : decade;
    return mgNoErr;
}

namespace {

// The symbol of a prefix power the writers use; null for none.
char const* PrefixSymbol(int32_t power) {
    for (int32_t i = 0; i <= 16; ++i)
        if (gEngPrefixExp[i] == power)
            return gEngPrefixStr[i];
    return nullptr;
}

}  // namespace

void RelabelUnitPrefix(std::string* label, int32_t decade, int32_t power) {
    char const* const to = PrefixSymbol(power);
    if (!to || decade == power)
        return;
    if (decade != 0) {
        std::string own;
        for (int32_t i = 1; i < kEngPrefixCount && own.empty(); ++i)
            if (gEngPrefixExp[i] == decade && label->rfind(gEngPrefixStr[i], 0) == 0)
                own = gEngPrefixStr[i];
        if (own.empty())
            return;
        label->erase(0, own.size());
    }
    label->insert(0, to);
}
