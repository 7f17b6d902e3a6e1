// The exceptions of the in-house support library, and the exception that
// carries an engine error code through code written in its style.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/VRQText.h"

namespace ql::vrq {

namespace exception {

class Exception : public std::exception {
public:
    explicit Exception(int32_t line = 0, char const* file = nullptr) : m_line(line), m_file(file) {}
    char const* what() const noexcept override { return "unspecified exception"; }
    virtual int32_t getErrorCode() const { return -1; }
    int32_t line() const { return m_line; }
    char const* file() const { return m_file; }

private:
    int32_t m_line;
    char const* m_file;
};

inline constexpr int32_t kDeserializationErrorCode = static_cast<int32_t>(0x8ABC7014u);
inline constexpr int32_t kBufferOverflowCode = static_cast<int32_t>(0x8ABC7017u);

class DeserializationError : public Exception {
public:
    using Exception::Exception;
    char const* what() const noexcept override { return "Failed to deserialize"; }
    int32_t getErrorCode() const override { return kDeserializationErrorCode; }
};

class BufferOverflow : public Exception {
public:
    using Exception::Exception;
    char const* what() const noexcept override { return "Buffer overflowed"; }
    int32_t getErrorCode() const override { return kBufferOverflowCode; }
};

// The kinds that carry only their fixed text and code.
template <int32_t Code, char const* Text>
class Kind : public Exception {
public:
    using Exception::Exception;
    char const* what() const noexcept override { return Text; }
    int32_t getErrorCode() const override { return Code; }
};

inline constexpr char kNotFoundText[] = "Not found";
inline constexpr char kFileWriteFailedText[] = "Write file operation failed";
inline constexpr char kUnableToConvertText[] = "Unable to convert";
inline constexpr char kBadGuidStringText[] = "Bad GUID string";
inline constexpr char kInvalidArgumentText[] = "Invalid argument";

using NotFound = Kind<static_cast<int32_t>(0x8ABC700Au), kNotFoundText>;
using FileWriteFailed = Kind<static_cast<int32_t>(0x8ABC7011u), kFileWriteFailedText>;
using UnableToConvert = Kind<static_cast<int32_t>(0x8ABC7012u), kUnableToConvertText>;
using BadGuidString = Kind<static_cast<int32_t>(0x8ABC7013u), kBadGuidStringText>;
using InvalidArgument = Kind<static_cast<int32_t>(0x8ABC7002u), kInvalidArgumentText>;

}  // namespace exception

namespace zb {

// An engine error code and its message.
class ZBErrorException : public exception::Exception {
public:
    ZBErrorException(NarrowString message, int32_t code, int32_t line = 0, char const* file = nullptr)
        : Exception(line, file), m_message(std::move(message)), m_code(code) {}
    char const* what() const noexcept override { return m_message.c_str(); }
    int32_t getErrorCode() const override { return m_code; }

private:
    NarrowString m_message;
    int32_t m_code;
};

}  // namespace zb

// The code a caught exception stands for: a library exception's own code,
// 2 when memory ran out, -1 for any other standard exception.
int32_t ExceptionReleaseAssert(std::exception const& caught, char const* file, int32_t line);

// The guards of the little-endian buffer routines: nothing while count bytes
// at position stay within end; otherwise a throw before anything is touched.
inline bool FitsBefore(unsigned char const* position, std::size_t count, unsigned char const* end) {
    return position && end && position <= end && count <= static_cast<std::size_t>(end - position);
}
inline void CheckBufferBounds(unsigned char const* position, std::size_t count, unsigned char const* end) {
    if (!FitsBefore(position, count, end))
        throw exception::BufferOverflow(__LINE__, __FILE__);
}
inline void CheckInputBounds(unsigned char const* position, std::size_t count, unsigned char const* end) {
    if (!FitsBefore(position, count, end))
        throw exception::DeserializationError(__LINE__, __FILE__);
}

}  // namespace ql::vrq
