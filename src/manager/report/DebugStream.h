// The debug stream: one short report built on the caller's stack and handed,
// when the stream is destroyed, to the process-wide report handler.
//
// Every source file that reports defines its revision tag
//     static const char _rcsid_[] = "";
// and reports with
//     DebugStream("manager/module", __LINE__, _rcsid_, kDWarn) << "text " << value;
//
// Nothing on the report path allocates, throws or fails: text beyond 255
// characters is dropped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "manager/report/Complex.h"
#include "manager/report/LStr.h"

enum _DebugOutputLevel : int32_t {
    kDPrintf = 0,        // debug trace
    kDUnknown = 1,       // unnamed level
    kDWarnInternal = 2,  // internal warning
    kDWarn = 3,          // warning
    kDAbort = 4          // fatal: the process ends after the report
};

// The name the report handler prints for a level; "Unknown" for any other value.
char const* DebugOutputLevelName(_DebugOutputLevel level);

extern "C" {

typedef void (*DebugStreamHandler)(char const* file, int line, char const* tag,
                                   _DebugOutputLevel level, char const* text);

void SetDebugStreamHandler(DebugStreamHandler handler);
DebugStreamHandler GetDebugStreamHandler(void);

// Writes the text to standard error as it is, without a newline.
void DebugStreamPutStdErr(char const* text);
[[noreturn]] void DebugStreamAbort(void);

}  // extern "C"

class DebugStream {
public:
    static constexpr int kTextSize = 256;

    DebugStream(char const* file, int line, char const* tag, _DebugOutputLevel level);
    ~DebugStream();
    DebugStream(DebugStream const&) = delete;
    DebugStream& operator=(DebugStream const&) = delete;

    DebugStream& operator<<(char const* s);
    DebugStream& operator<<(char c);
    DebugStream& operator<<(short v);
    DebugStream& operator<<(int v);
    DebugStream& operator<<(unsigned char v);
    DebugStream& operator<<(unsigned short v);
    DebugStream& operator<<(unsigned int v);
    // Wider integers (sizes, 64-bit counts), so callers need no casts on either word size.
    DebugStream& operator<<(long v);
    DebugStream& operator<<(unsigned long v);
    DebugStream& operator<<(long long v);
    DebugStream& operator<<(unsigned long long v);
    DebugStream& operator<<(float v);
    DebugStream& operator<<(double v);
    DebugStream& operator<<(Complex64 const& v);
    DebugStream& operator<<(Complex128 const& v);
    DebugStream& operator<<(LStr const* s);
    DebugStream& operator<<(LStr* const* h);
    DebugStream& operator<<(void const* p);

    // Appends the bytes in [begin, end), NUL bytes included.
    DebugStream& AppendRange(char const* begin, char const* end);

    char const* File() const { return file; }
    int Line() const { return line; }
    char const* Tag() const { return tag; }
    _DebugOutputLevel Level() const { return level; }
    char const* Text() const { return text; }
    int Length() const { return static_cast<int>(pos - text); }

private:
    template <typename T>
    DebugStream& AppendNumber(char const* format, T value);

    char const* file;
    int32_t line;
    char const* tag;
    _DebugOutputLevel level;
    char text[kTextSize];
    char* pos;
    char* limit;
};

// Base of the formatter objects appended to a stream.
class DbgFmtToDebugStream {
public:
    virtual DebugStream& ToDebugStream(DebugStream& s) const = 0;

protected:
    ~DbgFmtToDebugStream() = default;
};

DebugStream& operator<<(DebugStream& s, DbgFmtToDebugStream const& fmt);
// Lets a formatter be the first thing appended to a temporary stream.
DebugStream& operator<<(DebugStream&& s, DbgFmtToDebugStream const& fmt);

// True when the format holds exactly one conversion ("%%" is no conversion).
bool DbgFmtIsValidFormat(char const* format);

// The text appended in place of a value whose format is not valid.
inline constexpr char kDbgFmtBadFormat[] = "__DbgFmtType: Bad Format Specifier__";

class DbgFmtCStr final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtCStr(char const* s) : m_str(s) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    char const* m_str;
};

// A Pascal string: a length byte followed by that many bytes.
class DbgFmtPStr final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtPStr(unsigned char const* s) : m_str(s) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    unsigned char const* m_str;
};

// "0x" and the pointer as 2 * sizeof(void*) lowercase hexadecimal digits.
class DbgFmtPtr final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtPtr(void const* p) : m_ptr(p) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    void const* m_ptr;
};

// A four-character code, most significant byte first; control bytes as spaces.
class DbgFmtQuadChar final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtQuadChar(unsigned int code) : m_code(code) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    uint32_t m_code;
};

// Formats a value of at most 31 characters under a printf format with one conversion.
template <typename T>
inline bool DbgFmtFormatValue(char (&out)[32], char const* format, T value) {
    static_assert(std::is_scalar_v<T>, "only scalar values can be formatted");
    if (!DbgFmtIsValidFormat(format))
        return false;
    std::snprintf(out, sizeof out, format, value);
    out[sizeof out - 1] = 0;
    return true;
}

template <typename T>
class DbgFmtType final : public DbgFmtToDebugStream {
public:
    DbgFmtType(T value, char const* format) : m_value(value), m_format(format) {}
    DebugStream& ToDebugStream(DebugStream& s) const override {
        char buf[32];
        return s << (DbgFmtFormatValue(buf, m_format, m_value) ? buf : kDbgFmtBadFormat);
    }

private:
    T m_value;
    char const* m_format;
};

// A number formatted when the object is built.
class DbgFmtNum final : public DbgFmtToDebugStream {
public:
    template <typename T>
    DbgFmtNum(T value, char const* format) {
        char buf[32];
        std::strcpy(m_text, DbgFmtFormatValue(buf, format, value) ? buf : kDbgFmtBadFormat);
    }
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    char m_text[sizeof kDbgFmtBadFormat];
};
