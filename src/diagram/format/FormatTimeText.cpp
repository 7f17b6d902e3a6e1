#include "diagram/format/FormatTimeText.h"

#include "diagram/format/TimeText.h"
#include "manager/format/FormatParser.h"
#include "manager/format/TimeFormatExpand.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/core/descriptor/TDHandles.h"

namespace {

// The specifier as the base layer's parser reads it: "%" [".p"] ["<...>"] letter.
std::string SpecifierText(TimeSpecText const& spec) {
    std::string s = "%";
    if (spec.precision >= 0)
        s += "." + std::to_string(spec.precision);
    if (spec.hasCustom)
        s += "<" + spec.custom + ">";
    s.push_back(spec.letter);
    return s;
}

double SecondsOf(TDR const& td, void const* data) {
    int32_t const code = td.GetTypeCode();
    double v = 0;
    if (data && code >= 1 && code <= 30)
        ConvertNum(code & ~0x10, data, kNumDouble, &v);
    return v;
}

}  // namespace

bool IsTimeLetter(char letter) { return letter == 't' || letter == 'T'; }

MgErr ExpandSpecTimeFormat(TimeSpecText const& spec, ZBSubString const* scanText, double value, TextBuf* out) {
    if (!out || !IsTimeLetter(spec.letter))
        return mgArgErr;
    std::string const text = SpecifierText(spec);
    FormatSpecParser parser(ZBSubString(text.data(), static_cast<int32_t>(text.size())));
    if (parser.Restart() < 0 || !parser.HasField() || !parser.IsSpecifier() || parser.Conversion() != spec.letter)
        return mgArgErr;
    return GetExpandedTimeFormat(&parser, scanText, out, value) ? mgArgErr : mgNoErr;
}

MgErr FormatTimeValue(TimeSpecText const& spec, TDR const& td, void const* data, std::string* out) {
    TextBuf format;
    if (MgErr err = ExpandSpecTimeFormat(spec, nullptr, SecondsOf(td, data), &format))
        return err;
    TextBuf text;
    ZBDataPtr const value(td, const_cast<void*>(data));
    MgErr const err = spec.letter == 'T' ? timetext::AbsTimeToText(&format, value, &text, 0, 0)
                                         : timetext::RelTimeToText(&format, value, &text, 0);
    if (err)
        return err;
    out->assign(reinterpret_cast<char const*>(text.Text()), static_cast<size_t>(text.Length()));
    return mgNoErr;
}

MgErr ScanTimeValue(TimeSpecText const& spec, TDR const& td, std::string const& text, void* output, int32_t* used) {
    *used = 0;
    ZBSubString const input(text.data(), static_cast<int32_t>(text.size()));
    TextBuf format;
    if (MgErr err = ExpandSpecTimeFormat(spec, &input, 0, &format))
        return err;
    int32_t offset = 0;
    ZBDataPtr const value(td, output);
    MgErr const err = spec.letter == 'T' ? timetext::TextToAbsTime(&format, &input, &offset, value, value, 0)
                                         : timetext::TextToRelTime(&format, &input, &offset, value);
    if (!err)
        *used = offset;
    return err;
}
