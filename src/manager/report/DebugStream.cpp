#include "manager/report/DebugStream.h"

#include <atomic>
#include <cstdlib>

namespace {

// Written once at start-up; atomic so that readers on other threads see it whole.
std::atomic<DebugStreamHandler> gHandler{nullptr};

constexpr char const* kLevelNames[] = {"DPrintf", "Unknown", "DWarnInternal", "DWarn", "DAbort"};

// Reports raised before a handler is installed.
void DefaultSink(char const* file, int line, char const*, _DebugOutputLevel level, char const* text) {
    if (level < kDWarn)
        return;
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s(%d): %s", file ? file : "", line, text);
    buf[sizeof buf - 1] = 0;
    DebugStreamPutStdErr(buf);
    if (level == kDAbort)
        DebugStreamAbort();
}

}  // namespace

char const* DebugOutputLevelName(_DebugOutputLevel level) {
    if (level < kDPrintf || level > kDAbort)
        return kLevelNames[kDUnknown];
    return kLevelNames[level];
}

extern "C" void SetDebugStreamHandler(DebugStreamHandler handler) {
    gHandler.store(handler);
}

extern "C" DebugStreamHandler GetDebugStreamHandler(void) {
    return gHandler.load();
}

extern "C" void DebugStreamPutStdErr(char const* text) {
    if (text)
        std::fprintf(stderr, "%s", text);
}

extern "C" void DebugStreamAbort(void) {
    std::abort();
}

DebugStream::DebugStream(char const* file, int line, char const* tag, _DebugOutputLevel level)
    : file(file), line(line), tag(tag), level(level), pos(text), limit(text + kTextSize - 1) {
    text[0] = 0;
}

DebugStream::~DebugStream() {
    DebugStreamHandler handler = gHandler.load();
    (handler ? handler : DefaultSink)(file, line, tag, level, text);
}

DebugStream& DebugStream::operator<<(char const* s) {
    if (!s)
        return *this;
    while (pos < limit && *s)
        *pos++ = *s++;
    *pos = 0;
    return *this;
}

DebugStream& DebugStream::operator<<(char c) {
    if (pos < limit) {
        *pos++ = c;
        *pos = 0;
    }
    return *this;
}

DebugStream& DebugStream::AppendRange(char const* begin, char const* end) {
    if (!begin || !end)
        return *this;
    while (pos < limit && begin < end)
        *pos++ = *begin++;
    *pos = 0;
    return *this;
}

template <typename T>
DebugStream& DebugStream::AppendNumber(char const* format, T value) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, value);
    buf[sizeof buf - 1] = 0;
    return *this << buf;
}

DebugStream& DebugStream::operator<<(short v) { return AppendNumber("%d", v); }
DebugStream& DebugStream::operator<<(int v) { return AppendNumber("%d", v); }
DebugStream& DebugStream::operator<<(unsigned char v) { return AppendNumber("%u", v); }
DebugStream& DebugStream::operator<<(unsigned short v) { return AppendNumber("%u", v); }
DebugStream& DebugStream::operator<<(unsigned int v) { return AppendNumber("%u", v); }
DebugStream& DebugStream::operator<<(long v) { return AppendNumber("%ld", v); }
DebugStream& DebugStream::operator<<(unsigned long v) { return AppendNumber("%lu", v); }
DebugStream& DebugStream::operator<<(long long v) { return AppendNumber("%lld", v); }
DebugStream& DebugStream::operator<<(unsigned long long v) { return AppendNumber("%llu", v); }
DebugStream& DebugStream::operator<<(float v) { return AppendNumber("%f", static_cast<double>(v)); }
DebugStream& DebugStream::operator<<(double v) { return AppendNumber("%f", v); }
DebugStream& DebugStream::operator<<(void const* p) { return AppendNumber("%p", p); }

DebugStream& DebugStream::operator<<(Complex64 const& v) {
    return *this << '(' << v.re << ", " << v.im << ')';
}

DebugStream& DebugStream::operator<<(Complex128 const& v) {
    return *this << '(' << v.re << ", " << v.im << ')';
}

DebugStream& DebugStream::operator<<(LStr const* s) {
    if (!s)
        return *this;
    char const* begin = reinterpret_cast<char const*>(s->str);
    return AppendRange(begin, begin + (s->cnt > 0 ? s->cnt : 0));
}

DebugStream& DebugStream::operator<<(LStr* const* h) {
    return h ? *this << static_cast<LStr const*>(*h) : *this;
}

DebugStream& operator<<(DebugStream& s, DbgFmtToDebugStream const& fmt) {
    return fmt.ToDebugStream(s);
}

DebugStream& operator<<(DebugStream&& s, DbgFmtToDebugStream const& fmt) {
    return fmt.ToDebugStream(s);
}

bool DbgFmtIsValidFormat(char const* format) {
    if (!format || !*format)
        return false;
    int conversions = 0;
    for (char const* p = format; *p && conversions < 2; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++conversions;
        if (!p[1])
            break;
    }
    return conversions == 1;
}

DebugStream& DbgFmtCStr::ToDebugStream(DebugStream& s) const {
    return s << m_str;
}

DebugStream& DbgFmtPStr::ToDebugStream(DebugStream& s) const {
    if (!m_str)
        return s;
    char const* begin = reinterpret_cast<char const*>(m_str + 1);
    return s.AppendRange(begin, begin + m_str[0]);
}

DebugStream& DbgFmtPtr::ToDebugStream(DebugStream& s) const {
    static constexpr char kDigits[] = "0123456789abcdef";
    constexpr int kDigitCount = 2 * static_cast<int>(sizeof(void*));
    uintptr_t value = reinterpret_cast<uintptr_t>(m_ptr);
    char buf[kDigitCount + 1];
    for (int i = kDigitCount - 1; i >= 0; --i, value >>= 4)
        buf[i] = kDigits[value & 0xF];
    buf[kDigitCount] = 0;
    return s << "0x" << buf;
}

DebugStream& DbgFmtQuadChar::ToDebugStream(DebugStream& s) const {
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char byte = static_cast<unsigned char>(m_code >> shift);
        s << static_cast<char>(byte < 32 || byte == 127 ? ' ' : byte);
    }
    return s;
}

DebugStream& DbgFmtNum::ToDebugStream(DebugStream& s) const {
    return s << m_text;
}
