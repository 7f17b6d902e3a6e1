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

// The string-node readers: a selector byte (the reader in the low three bits,
// its flags above), the length of the head (a
// pattern, lists or a format), the head and the subject.
void StringNodeTexts(SeedCorpus& corpus) {
    struct Seed {
        uint8_t select;
        char const* head;
        char const* subject;
    } const seeds[] = {
        {0, "(\\w+)-(\\w+)\x01$2 and ${1}", "left-right"}, {8 * 8, "o\x01" "0", "foo"},
        {0, "(a+)+b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!b"},     {1, "[0-9]+", "abc123def"},
        {1, "^a*b?[^x-z]+$", "aaab\tq"},                        {2 + 8 * 5, ",", "a,,b"},
        {2 + 8 * 10, "\x02=\x03-\x03%d", "x=-5"},             {3 + 8 * 3, "%d", "1\t2\n3\t4\n"},
        {3 + 8 * 7, "%g", "[0, 0, 0]\n1\t2\n\n[1, 0, 0]\n3\t4\n\n"}, {4, "", "external text"},
    };
    int n = 0;
    for (Seed const& seed : seeds) {
        std::string const head = seed.head;
        Bytes bytes;
        bytes.push_back(seed.select);
        bytes.push_back(static_cast<uint8_t>(head.size()));
        for (std::string const& part : {head, std::string(seed.subject)})
            for (char const c : part)
                bytes.push_back(static_cast<uint8_t>(c));
        corpus.Add("StringNodeFuzz", "seed" + std::to_string(n++), bytes);
    }
}

}  // namespace

void WriteDiagramFormatSeeds(SeedCorpus& corpus) {
    InitUnits();
    UnitTexts(corpus);
    TimeTexts(corpus);
    StringNodeTexts(corpus);
}
