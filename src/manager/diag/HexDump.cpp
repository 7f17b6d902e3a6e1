#include "manager/diag/HexDump.h"

#include <cstdarg>
#include <cstring>

#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kLineBytes = 16;
// The address of a last line, with every digit of a pointer.
constexpr char const* kLastAddress = sizeof(void*) == 8 ? "%016lx: " : "%08lx: ";

struct StyleForm {
    int32_t unit;           // bytes per number
    char const* first;      // the first number of a group
    char const* next;       // the others
    char const* lastEntry;  // an entry of a last line
    int32_t groupGap;       // extra spaces after every fourth entry of a last line
    int32_t numberColumns;  // characters of a last line's numbers, padding included
};

constexpr StyleForm kStyles[] = {
    {1, "%02x", " %02x", "%02x ", 2, 56},
    {2, "%04x", " %04x", "%04x ", 2, 43},
    {4, "%08x", " %08x", "%08x ", 0, 38},
};

char Shown(unsigned char c) {
    return c >= 0x1B && c <= 0x7E ? static_cast<char>(c) : '.';
}

// The unit at p; only the first `available` bytes are read, the rest count as 0.
uint32_t Unit(unsigned char const* p, int32_t unit, int32_t available) {
    unsigned char bytes[4] = {};
    std::memcpy(bytes, p, static_cast<size_t>(available < unit ? available : unit));
    if (unit == 1)
        return bytes[0];
    if (unit == 2) {
        uint16_t v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

void AppendChars(DebugStream& s, unsigned char const* p, int32_t n) {
    char chars[kLineBytes];
    for (int32_t i = 0; i < n; ++i)
        chars[i] = Shown(p[i]);
    s.AppendRange(chars, chars + n);
}

void FullLine(unsigned char const* p, StyleForm const& form) {
    DebugStream s("manager/appmsg", __LINE__, _rcsid_, kDPrintf);
    s << DbgFmtPtr(p) << ": ";
    int32_t const units = kLineBytes / form.unit;
    // Numbers come in groups of four: four groups of bytes, two of 16-bit words, one of 32-bit.
    for (int32_t k = 0; k < units; ++k) {
        unsigned int const value = Unit(p + k * form.unit, form.unit, form.unit);
        s << DbgFmtNum(value, k % 4 == 0 ? form.first : form.next);
        if (k % 4 == 3)
            s << (form.unit == 2 && k < units - 1 ? "  " : "   ");
    }
    AppendChars(s, p, kLineBytes);
}

// Appends one number under a format of one conversion, as DbgFmtNum formats it, so that a last
// line shows the same digits as the full lines; never past the end of the text.
template <typename T>
void AppendNumber(char (&text)[DebugStream::kTextSize], int32_t& at, char const* format, T value) {
    char digits[32];
    if (!DbgFmtFormatValue(digits, format, value))
        return;
    for (char const* d = digits; *d && at < DebugStream::kTextSize - 1; ++d)
        text[at++] = *d;
}

void AppendSpaces(char (&text)[DebugStream::kTextSize], int32_t& at, int32_t until) {
    while (at < until && at < DebugStream::kTextSize - 1)
        text[at++] = ' ';
}

void LastLine(unsigned char const* p, int32_t n, StyleForm const& form) {
    char text[DebugStream::kTextSize];
    int32_t at = 0;
    AppendNumber(text, at, kLastAddress, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    int32_t const padTo = at + form.numberColumns;
    for (int32_t offset = 0, entry = 1; offset < n; offset += form.unit, ++entry) {
        AppendNumber(text, at, form.lastEntry, static_cast<unsigned int>(Unit(p + offset, form.unit, n - offset)));
        if (entry % 4 == 0)
            AppendSpaces(text, at, at + form.groupGap);
    }
    AppendSpaces(text, at, padTo);
    text[at] = 0;
    DebugStream s("manager/appmsg", __LINE__, _rcsid_, kDPrintf);
    s << text;
    AppendChars(s, p, n);
}

}  // namespace

void AppMsgHexDump(void const* data, int32_t count, int32_t style, char const* format, ...) {
    if (format) {
        char title[512];
        va_list args;
        va_start(args, format);
        CStrPrintfv(title, sizeof title - 1, format, args);
        va_end(args);
        DebugStream("manager/appmsg", __LINE__, _rcsid_, kDPrintf) << title;
    }
    if (!data)
        return;
    auto const* block = static_cast<unsigned char const*>(data);
    for (int64_t offset = 0; count - offset > 0; offset += kLineBytes) {
        unsigned char const* p = block + offset;
        auto const left = static_cast<int32_t>(count - offset);
        int32_t lineStyle = style;
        if (style < kHexStyleBytes || style > kHexStyleLongs) {
            DebugStream("manager/appmsg", __LINE__, _rcsid_, kDWarnInternal) << "Unknown hex style";
            lineStyle = kHexStyleBytes;
        }
        StyleForm const& form = kStyles[lineStyle];
        if (left >= kLineBytes)
            FullLine(p, form);
        else
            LastLine(p, left, form);
    }
}
