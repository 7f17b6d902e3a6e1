// Seeds of the diagram's text readers: every unit symbol and definition of
// the units table with typical unit texts, and times the engine writes under
// time formats, with the format in front.
#include <cstdint>
#include <string>

#include "SeedCorpus.h"
#include "diagram/format/TimeText.h"
#include "diagram/format/UnitTable.h"
#include "manager/format/TimeFormatExpand.h"
#include "manager/numeric/NumTypes.h"
#include "manager/time/LocaleInfo.h"
#include "manager/time/TimeManager.h"
#include "typedesc/builtin/TDTable.h"

namespace {

void UnitTexts(SeedCorpus& corpus) {
    int n = 0;
    for (int32_t i = 0; gUtable[i].symbol; ++i) {
        corpus.Add("UnitStringFuzz", "unit" + std::to_string(n++), BytesOf(gUtable[i].symbol));
        if (gUtable[i].definition)
            corpus.Add("UnitStringFuzz", "definition" + std::to_string(n++), BytesOf(gUtable[i].definition));
    }
    for (char const* text : {"km/h", "kg m s^-2", "m/s^2", "$1 $2^-3", "mA h", "degF", "k-m", " - ", "dam", "m^3/pint",
                             "N m/kg^2", "uV/m^-2", "Gly"})
        corpus.Add("UnitStringFuzz", "text" + std::to_string(n++), BytesOf(text));
}

// A time written under each format, as the target reads it: the format's
// length, a start offset, the format and the text.
void TimeTexts(SeedCorpus& corpus) {
    GetLocaleTimeInfo()->InitLocaleTime();
    if (!IsTDTableAllocated() && InitTDTable() != mgNoErr)
        return;
    ATime128 t{3786912000 + 45296, 0x4000000000000000u};
    char const* const formats[] = {"%Y-%m-%d %H:%M:%S%3u", "%c", "%x %X", "%a %b %d %Y %I:%M:%S %p",
                                   "%H:%M:%S", "%j %y %Z %z", "%A, %B %#d, %Y"};
    int n = 0;
    for (char const* format : formats) {
        ZBSubString const given(format);
        TextBuf expanded;
        if (GetExpandedTimeFormat(nullptr, &given, &expanded, 0))
            continue;
        TextBuf text;
        if (timetext::AbsTimeToText(&expanded, ZBDataPtr(GetBuiltInTD(378), &t), &text, 0, 1))
            continue;
        Bytes bytes{static_cast<uint8_t>(expanded.Length()), 0};
        bytes.insert(bytes.end(), expanded.Text(), expanded.Text() + expanded.Length());
        bytes.insert(bytes.end(), text.Text(), text.Text() + text.Length());
        corpus.Add("TimeTextFuzz", "abs" + std::to_string(n++), bytes);
    }
    struct Pair {
        char const* format;
        char const* text;
    } const relative[] = {{"%H:%M:%S", "01:02:03"}, {"%S%3u", "  -inf"}, {"%M:%S%1u", "12:30.5"}, {"%W %D %H", "1 2 3"}};
    for (Pair const& p : relative) {
        Bytes bytes{static_cast<uint8_t>(std::string(p.format).size()), 0};
        for (char const* part : {p.format, p.text})
            for (Bytes const b = BytesOf(part); uint8_t c : b)
                bytes.push_back(c);
        corpus.Add("TimeTextFuzz", "rel" + std::to_string(n++), bytes);
    }
}

}  // namespace

void WriteDiagramFormatSeeds(SeedCorpus& corpus) {
    InitUnits();
    UnitTexts(corpus);
    TimeTexts(corpus);
}
