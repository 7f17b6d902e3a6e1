// Seeds of the format readers: printf formats with every conversion, numeric
// formats as the engine writes their specifiers, number texts as the engine
// writes numbers under every family of display code, and time formats with
// every code together with the text the engine writes under them.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "SeedCorpus.h"
#include "manager/format/AbsTimeText.h"
#include "manager/format/FormatParser.h"
#include "manager/format/KCode.h"
#include "manager/format/NumText.h"
#include "manager/format/RelTimeText.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/ZBSubString.h"
#include "manager/time/LocaleInfo.h"
#include "manager/time/TimeManager.h"

namespace {

Bytes TextOf(ZBSubString const& s) {
    return Bytes(s.Text(), s.Text() + s.Length());
}

// At most 48 bytes of format after the size of the buffer.
void Printf(SeedCorpus& corpus) {
    char const* const formats[] = {
        "%d %i %u %x %o %b",        "%5d|%-5d|%05d|%+d",          "%lld %llx %ld",
        "%f %.3f %e %E %g %G %F",   "%10.4f|%-10.2e",             "%c%2c%4c",
        "%s|%p|%P|%10s|%-10p",      "%q %Q %r %R",                "%{iB}d %{uW}x %{iL}o %{uQ}b",
        "%{fS}f %{fD}e %{fX}g",     "%{cS}f %{cD}f %{cX}f",       "%{*}d %{*}f",
        "%2$s %1$d",                "%1$d %1$d %3$f %2$s",        "100%% done",
        "a\\n\\t\\r\\\\\\x41\\101", "%,;%f %;%f %.;%f",           "%-",
        "%y",                        "%1$d %d",                    "%0$d",
        "%.100000f",                 "%99999d",                    "%{",
        "%{zz}d",                    "%2$d",                       "%{iB}",
    };
    int n = 0;
    for (char const* f : formats) {
        std::string const name = "format" + std::to_string(n++);
        corpus.Add("PrintfFuzz", name, {63}, BytesOf(f));
        corpus.Add("PrintfFuzz", name + "-short", {7}, BytesOf(f));
    }
}

KCode const kCodes[] = {
    64, 65, 66, 67, 68,            // integer bases
    0, -3, -15,                    // fixed
    1, 4, 16,                      // exponential
    -100, -97, -32768,             // fixed, second family
    100, 103, 130,                 // SI prefix
    131, 134, 162,                 // engineering
    200, 203, 299,                 // relative time
    512, 512 + 0x0FF3, 512 + 0x3FFF, 512 + 0x1040, 512 + 0x2080,  // absolute time
};

// Numeric formats: the specifier of every family of display code, and
// specifiers of every flag, as the engine writes them.
void NumericFormats(SeedCorpus& corpus) {
    int n = 0;
    for (KCode code : kCodes) {
        TextBuf text;
        if (ToBase(&code, &text) == mgNoErr)
            corpus.Add("NumFormatParserFuzz", "code" + std::to_string(n++), TextOf(text));
    }
    struct Flags {
        char conversion;
        int32_t left, hash, sig, plus, eng, width, precision;
        char pad;
    } const specs[] = {
        {'f', 1, 0, 0, 1, 0, 8, 3, ' '}, {'e', 0, 1, 1, 0, 1, 0, 4, '0'}, {'g', 0, 0, 1, 0, 0, 12, -1, ' '},
        {'d', 0, 0, 0, 1, 0, 5, -1, '0'}, {'x', 1, 1, 0, 0, 0, 4, 2, ' '},  {'b', 0, 0, 0, 0, 0, 0, -1, ' '},
        {'p', 0, 0, 0, 0, 0, 0, 2, ' '},  {'o', 0, 1, 0, 0, 0, 3, -1, ' '}, {'u', 0, 0, 0, 0, 0, 0, 0, ' '},
    };
    TextBuf all;
    for (Flags const& f : specs) {
        FormatSpec spec;
        spec.conversion = f.conversion;
        spec.leftJustify = f.left;
        spec.hashFlag = f.hash;
        spec.sigDigits = f.sig;
        spec.showPlus = f.plus;
        spec.engineering = f.eng;
        spec.width = f.width;
        spec.precision = f.precision;
        spec.padChar = f.pad;
        TextBuf one;
        FormatSpecToText(spec, &one, 0);
        corpus.Add("NumFormatParserFuzz", std::string("spec-") + f.conversion, TextOf(one));
        FormatSpecToText(spec, &all, 1);
        all.Append(" and ");
    }
    corpus.Add("NumFormatParserFuzz", "every-spec", TextOf(all));
    char const* const literal[] = {
        "Value: %.2f V", "%%%d%%", "%,;%.3f", "%.;%e %;%g", "%<%H:%M:%S%3u>T", "%<%Y-%m-%d>t", "%#_4g",
        "%-+^#05.2e", "%5", "%.", "%<unclosed", "%ff",
    };
    n = 0;
    for (char const* f : literal)
        corpus.Add("NumFormatParserFuzz", "literal" + std::to_string(n++), BytesOf(f));
}

// Number texts: the display code (little-endian), the separator byte, then
// the text the engine writes for the value under that code.
void NumberTexts(SeedCorpus& corpus) {
    double const doubles[] = {0.0, -1.0, 12345.678, 1e-9, 6.02e23, -1e300,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    int64_t const integers[] = {0, -1, 255, -32768, 0x7FFFFFFFFFFFFFFFLL};
    int n = 0;
    for (KCode code : kCodes) {
        for (uint8_t flags : {uint8_t{0}, uint8_t{1}}) {
            char const separator = flags ? ',' : '.';
            auto add = [&](void const* value, int32_t type) {
                char text[128];
                int32_t const length =
                    NumToTextByType(value, type, &code, text, int32_t(sizeof text), separator, nullptr);
                if (length <= 0)
                    return;
                uint16_t const bits = static_cast<uint16_t>(code);
                // The other bits of the separator byte pick the readers' type and options.
                uint8_t const options = static_cast<uint8_t>(flags | (n % 8) << 1);
                corpus.Add("TextToNumFuzz", "number" + std::to_string(n), {uint8_t(bits), uint8_t(bits >> 8), options},
                           Bytes(text, text + length));
                ++n;
            };
            for (double d : doubles)
                add(&d, kNumDouble);
            if (flags)
                continue;
            for (int64_t i : integers)
                add(&i, kNumInt64);
            double const complex[2] = {1.5, -2.25};
            add(complex, kNumComplexDouble);
        }
    }
    // Texts no writer gives: prefixes, signs, complex parts and bases.
    char const* const texts[] = {"0x1F", "0b101", "0o17", "-12.5e-3", "  42  ", "1.5k", "2.2u", "3+4i", "-1-2i",
                                 "1,5", "inf", "-Inf", "NaN", "1e", "+", "12:34:56.789", "1:02:03:04"};
    for (char const* t : texts) {
        corpus.Add("TextToNumFuzz", "text" + std::to_string(n), {uint8_t(n), 0, uint8_t(n)}, BytesOf(t));
        ++n;
    }
}

// Time formats: the format's length, the format, then the text the engine
// writes under it for a time with a fraction.
void TimeFormats(SeedCorpus& corpus) {
    GetLocaleTimeInfo()->InitLocaleTime();
    char const* const absolute[] = {
        "%a %A %b %B %d %H:%M:%S %Y",   "%c",           "%X",          "%x",         "%#x",
        "%I:%M %p",                     "%j %U %W %w",  "%y/%m/%d",    "%3u",        "%H:%M:%S%6u",
        "%z %Z",                        "%#d.%#m.%Y",   "%%literal %%", "%.3c",        "%<%H>T",
        "%D",                           "%q",           "%",           "%#",         "%2x %1x",
    };
    char const* const relative[] = {"%D %H:%M:%S", "%W weeks %d days", "%S%3u", "%H:%M", "%u", "%D:%H:%M:%S%9u", "%-D"};
    ATime128 const times[] = {ATime128(3786825600LL, 0x8000000000000000ULL), ATime128(0, 0),
                              ATime128(-86400LL * 365, 0x1234567890ABCDEFULL)};
    int n = 0;
    for (char const* f : absolute) {
        ZBSubString const format(f, int32_t(std::string(f).size()));
        // The target reads the text back in UTC for a format of odd length.
        uint8_t const utc = format.Length() & 1;
        for (ATime128 const& t : times) {
            TextBuf text;
            AbsTimeToText(&format, &t, &text, 0, 3, utc);
            corpus.Add("TimeFormatParserFuzz", "absolute" + std::to_string(n++), {uint8_t(format.Length())},
                       Concat({BytesOf(f), TextOf(text)}));
        }
    }
    for (char const* f : relative) {
        ZBSubString const format(f, int32_t(std::string(f).size()));
        for (double seconds : {0.0, 59.5, 90061.25, -3600.0, 1e9}) {
            TextBuf text;
            RelTimeToText(seconds, &format, 3, &text, 0);
            corpus.Add("TimeFormatParserFuzz", "relative" + std::to_string(n++), {uint8_t(format.Length())},
                       Concat({BytesOf(f), TextOf(text)}));
        }
    }
}

}  // namespace

void WriteFormatSeeds(SeedCorpus& corpus) {
    Printf(corpus);
    NumericFormats(corpus);
    NumberTexts(corpus);
    TimeFormats(corpus);
}
