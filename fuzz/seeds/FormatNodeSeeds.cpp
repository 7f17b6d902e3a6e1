// Seeds of the format and scan nodes: typical format strings with value
// bytes, and texts the format engine writes for them with their format in
// front, as the scan target reads them.
#include <cstdint>
#include <cstring>
#include <string>

#include "SeedCorpus.h"
#include "diagram/format/FormatEngine.h"
#include "manager/memory/MemoryManager.h"
#include "manager/time/LocaleInfo.h"
#include "typedesc/builtin/TDTable.h"

namespace {

struct Sample {
    char const* format;
    int32_t entry;  // the one value, formatted alone for the scan seed
};

Sample const kSamples[] = {
    {"%d %d", 3},          {"%5.2f|%-8.3e|", 10}, {"%+05d", 3},      {"%s", 16},         {"%.1s", 16},
    {"%g", 10},            {"%x %o %b", 3},       {"%2$s %1$d", 3},  {"%s", 64},         {"%,;%.3f", 10},
    {"%_3f %#f", 10},      {"%^.2e %p", 10},      {"%[a-z]", 15},    {"abc%", 3},        {"%{m}f", 10},
    {"%10.4f i", 13},      {"\\t%s\\n", 15},      {"%%%d%%", 3},     {"%<%H:%M>t", 10},  {"%-+10.2f", 10},
    {"%d", 3},             {"%.3f", 10},          {"%f", 10},        {"%s", 15},
};

// Formats for the format target alone: escapes, separators, widths and letters of every kind,
// over value bytes whose text holds line ends.
char const* const kFormatOnly[] = {
    "\\b\\f\\r\\s\\x41\\4z\\", "%\\,;%.2f", "%.;%f %;%f", "%#x %#o %#b", "%5.3s|%-10s|",
    "%e %E %.0e %^E", "%3.2g %G %_2g", "%u %c %X", "%12.10f %-3.1e", "%*d", "%3$d %9$d", "%.20f",
    "%-5b %08o", "%.300f", "%[^a]s", "%#.3g %#e", "%+g % g", "%0.5s", "%,;%.3e %.;%g",
};

}  // namespace

void WriteFormatNodeSeeds(SeedCorpus& corpus) {
    GetLocaleTimeInfo()->InitLocaleTime();
    if (!IsTDTableAllocated() && InitTDTable() != mgNoErr)
        return;
    Bytes const values = {0x39, 0x30, 0, 0, 0x6E, 0x86, 0x1B, 0xF0, 0xF9, 0x21, 0x09, 0x40, 0, 0, 0, 0, 0, 0,
                          0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 1, 2, 'a', 'b'};
    Bytes const lineEnds = {0x80, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x7F, 0, 0, 0, 0, 0, 0,
                            0xF8, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, '\r', '\n', 'a', '\n', '\r', 'b'};
    int m = 0;
    for (char const* f : kFormatOnly) {
        std::string const format = f;
        Bytes seed{static_cast<uint8_t>(format.size())};
        seed.insert(seed.end(), format.begin(), format.end());
        corpus.Add("FormatNodeFuzz", "only" + std::to_string(m), Concat({seed, values}));
        corpus.Add("FormatNodeFuzz", "only-line-ends" + std::to_string(m++), Concat({seed, lineEnds}));
    }
    int n = 0;
    for (Sample const& s : kSamples) {
        std::string const format = s.format;
        Bytes seed{static_cast<uint8_t>(format.size())};
        seed.insert(seed.end(), format.begin(), format.end());
        corpus.Add("FormatNodeFuzz", "format" + std::to_string(n), Concat({seed, values}));
        // The text of one value written under the format, to scan back.
        unsigned char value[32] = {};
        std::memcpy(value, values.data() + 4, 16);
        LStrHandle text = nullptr;
        unsigned char ab[] = "ab";
        LStrHandle str = nullptr;
        if (s.entry == 15) {
            str = reinterpret_cast<LStrHandle>(DSNewHandle(sizeof(int32_t) + 2));
            if (str) {
                (*str)->cnt = 2;
                std::memcpy((*str)->str, ab, 2);
            }
            std::memcpy(value, &str, sizeof str);
        }
        if (FormatAppend(0, nullptr, GetBuiltInTD(s.entry), value, static_cast<int32_t>(format.size()),
                         reinterpret_cast<unsigned char const*>(format.data()), &text) == mgNoErr &&
            text) {
            Bytes scan{static_cast<uint8_t>(format.size()), 0};
            scan.insert(scan.end(), format.begin(), format.end());
            scan.insert(scan.end(), (*text)->str, (*text)->str + (*text)->cnt);
            corpus.Add("ScanNodeFuzz", "scan" + std::to_string(n), scan);
        }
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        DSDisposeHandle(reinterpret_cast<UHandle>(str));
        ++n;
    }
    corpus.Add("ScanNodeFuzz", "pairs", BytesOf(std::string("\x05\x00%d %s12 yes")));
    corpus.Add("ScanNodeFuzz", "numbers", BytesOf(std::string("\x05\x00%d %f12345 3.25")));
}
