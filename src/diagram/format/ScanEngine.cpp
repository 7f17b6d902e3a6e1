/*
 * Walks a format string and the input together, skipping blanks, matching literal bytes and
 * handing each conversion to ScanOneValue. ScanFromStream wraps the request in a ScanWalker, whose
 * Run method tracks the format position, the next output and the current decimal separator.
 * ReadScanSpec turns the text after a percent sign into the ScanSpec that the value readers take.
 * When a scan stops early, outputs not yet reached get their defaults, and list mode also records
 * where it stopped.
 */
#include "diagram/format/ScanEngine.h"

#include <cctype>
#include <string>

#include "diagram/format/FormatSpecText.h"
#include "diagram/format/ScanValue.h"
#include "manager/text/StringSupport.h"
#include "typedesc/core/descriptor/TDHandles.h"

namespace {

// Reads a scan specifier after its "%": flags, width, precision, time
// format, size letter, then a set or the letter. False when it runs off the
// end.
bool ReadScanSpec(unsigned char const* f, int32_t length, int32_t i, ScanSpec* spec, int32_t* next) {
    // One spec object serves the whole format, so what an earlier specifier set is cleared first.
    // Precision -1 means none was written, while a bare point gives 0.
    spec->width = 0;
    spec->letter = 0;
    spec->isSet = false;
    spec->time.letter = 'T';
    spec->time.precision = -1;
    spec->time.hasCustom = false;
    spec->time.custom.clear();
    while (i < length && (f[i] == '-' || f[i] == '#' || f[i] == '0' || f[i] == '^' || f[i] == '+'))
        ++i;
    int32_t width = 0;
    while (i < length && std::isdigit(f[i])) {
        // Once the width has nine digits, further ones are consumed but ignored, which keeps it at
        // 999999999 or less, within int32_t.
        if (width < 100000000)
            width = width * 10 + (f[i] - '0');
        ++i;
    }
    spec->width = width;
    if (i < length && (f[i] == '.' || f[i] == '_')) {
        ++i;
        int32_t precision = 0;
        while (i < length && std::isdigit(f[i])) {
            if (precision < 1000)
                precision = precision * 10 + (f[i] - '0');
            ++i;
        }
        spec->time.precision = precision;
    }
    if (i < length && f[i] == '<') {
        int32_t const start = ++i;
        // A > right after a percent sign belongs to the time format, so the search goes on past
        // it.
        while (i < length && !(f[i] == '>' && f[i - 1] != '%'))
            ++i;
        if (i >= length)
            return false;
        spec->time.hasCustom = true;
        spec->time.custom.assign(reinterpret_cast<char const*>(f) + start, static_cast<size_t>(i - start));
        ++i;
    }
    if (i < length && (f[i] == 'l' || f[i] == 'L' || f[i] == 'h'))
        ++i;
    if (i >= length)
        return false;
    if (f[i] == '[') {
        std::string body;
        ++i;
        // A ] right after the opening, or after ^, is a member and not the end: []a] holds ] and
        // a.
        if (i < length && f[i] == '^')
            body.push_back(static_cast<char>(f[i++]));
        if (i < length && f[i] == ']')
            body.push_back(static_cast<char>(f[i++]));
        while (i < length && f[i] != ']') {
            body.push_back(static_cast<char>(f[i]));
            // The backslash is kept with its character, so that an escaped ] does not end the set
            // and BuildScanSet can still tell an escaped - or ^ from a plain one.
            if (f[i] == '\\' && i + 1 < length)
                body.push_back(static_cast<char>(f[++i]));
            ++i;
        }
        if (i >= length)
            return false;
        BuildScanSet(body, spec);
        spec->letter = 's';
        *next = i + 1;
        return true;
    }
    spec->letter = static_cast<char>(f[i]);
    spec->time.letter = spec->letter;
    *next = i + 1;
    return true;
}

class ScanWalker {
public:
    ScanWalker(ScanInput const& in, ByteStream& s, bool file) : m_in(in), m_s(s), m_file(file), m_sep(gDecimalPt) {}

    MgErr Run(unsigned char const* f, int32_t length, MgErr status);

private:
    bool ListMode() const { return m_in.count > 0; }
    TDR const& OutputTD(int32_t i) const {
        return ListMode() ? FormatPairTD(m_in.map, FormatPairs(m_in.values), i) : *m_in.td;
    }
    void* Output(int32_t i) const { return ListMode() ? FormatPairs(m_in.values)[i].data : m_in.output; }
    void const* Default(int32_t i) const {
        return ListMode() ? (m_in.defaults ? m_in.defaults[i] : nullptr) : m_in.defaultValue;
    }
    MgErr MatchLiteral(unsigned char c);

    ScanInput const& m_in;
    ByteStream& m_s;
    bool m_file;
    int32_t m_sep;
    int32_t m_index = 0;
    bool m_started = false;  // the current output was begun and failed
};

MgErr ScanWalker::MatchLiteral(unsigned char c) {
    // In a file, a newline in the format stands for the configured end-of-line bytes, matched one
    // after another; elsewhere it is an ordinary byte.
    if (c == '\n' && m_file && gEOLChar && *gEOLChar) {
        for (int32_t k = 0; k < (*gEOLChar)->cnt; ++k) {
            unsigned char got = 0;
            if (m_s.PeekCh(got) || got != (*gEOLChar)->str[k])
                return kScanMismatch;
            m_s.GetCh(got);
        }
        return mgNoErr;
    }
    unsigned char got = 0;
    if (m_s.PeekCh(got) || got != c)
        return kScanMismatch;
    m_s.GetCh(got);
    return mgNoErr;
}

MgErr ScanWalker::Run(unsigned char const* f, int32_t length, MgErr status) {
    ScanSpec spec;
    int32_t const outputs = ListMode() ? m_in.count : (m_in.td ? 1 : 0);
    int32_t i = 0;
    while (!status && i < length && m_s.Remaining() > 0) {
        unsigned char const c = f[i];
        if (IsScanFormatBlank(c)) {
            SkipBlanks(m_s);
            ++i;
        } else if (c == '\\') {
            status = MatchLiteral(DecodeFormatEscape(f, length, i + 1, &i));
        } else if (c != '%') {
            status = MatchLiteral(c);
            ++i;
        } else if (i + 1 < length && f[i + 1] == '%') {
            status = MatchLiteral('%');
            i += 2;
        } else {
            int32_t sep = 0;
            int32_t next = 0;
            if (ReadDecimalSeparatorSpec(f, length, i + 1, &sep, &next)) {
                // The separator stays in force for later specifiers and uses up no output. Zero
                // brings back gDecimalPt.
                m_sep = sep ? sep : gDecimalPt;
                i = next;
            } else if (m_index < outputs && ReadScanSpec(f, length, i + 1, &spec, &next)) {
                int32_t const k = m_index++;
                status = ScanOneValue(m_s, spec, OutputTD(k), Default(k), Output(k), m_sep, ListMode());
                if (status) {
                    m_started = true;
                    ApplyScanDefault(OutputTD(k), Default(k), Output(k));
                    // A single value that does not match keeps its default and the walk goes on;
                    // in list mode the status ends the loop.
                    if (!ListMode() && status == kScanMismatch)
                        status = mgNoErr;
                }
                i = next;
            } else {
                // There is no output left, or the specifier is cut off by the end of the format:
                // the percent sign is then plain text.
                status = MatchLiteral('%');
                ++i;
            }
        }
    }
    // Trailing blanks in the format need no input, so they do not turn a finished scan into a
    // mismatch when the input has run out.
    while (i < length && IsScanFormatBlank(f[i]))
        ++i;
    if (i >= length && !status)
        return mgNoErr;
    if (ListMode()) {
        for (int32_t k = m_index; k < m_in.count; ++k)
            ApplyScanDefault(OutputTD(k), Default(k), Output(k));
        // Both forms name the output that got no value. For %d,%d the text 5;7 fails at the comma
        // with m_index 1, and 5,x fails inside the second conversion with m_index 2; each reports
        // 2.
        if (m_in.values)
            m_in.values->result = m_started ? m_index : m_index + 1;
    } else if (m_index == 0 && m_in.td) {
        ApplyScanDefault(*m_in.td, m_in.defaultValue, m_in.output);
    }
    return status ? status : kScanMismatch;
}

}  // namespace

int32_t ScanFromStream(ScanInput const& in, unsigned char const* format, int32_t formatLength, ByteStream& stream,
                       MgErr* status, int32_t fileFlag) {
    MgErr const incoming = status ? *status : mgNoErr;
    int32_t const before = stream.Remaining();
    MgErr const result = ScanWalker(in, stream, fileFlag != 0)
                             .Run(format, format ? formatLength : 0, incoming ? incoming : mgNoErr);
    if (status)
        *status = result;
    // A failed single-value scan reports the count from before, as if nothing had been read,
    // though the stream itself is not moved back.
    return !in.count && result ? before : stream.Remaining();
}
