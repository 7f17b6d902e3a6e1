// The number readers over a byte stream, for the scanning of the diagram. A
// stream is any type with the byte-stream operations Remaining(), Move(int),
// PeekCh(unsigned char&), GetCh(unsigned char&), MakeCharBuf(int) and
// KillCharBuf().
//
// Each reader takes at most width bytes (no limit when width is negative) and
// never more than remain, leaves the stream after what it took (stepping back
// over look-ahead that did not match), and reports failure through its status
// instead of a moved pointer: 1 when there is no number, 2 when the stream
// cannot hand over the number's bytes. A status is only written on failure.
#pragma once

#include <cstdint>

#include "manager/format/NumText.h"
#include "manager/format/TextNum.h"
#include "manager/format/TextNumScan.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"

namespace zb::textnum {

template <class Stream>
class StreamSource {
public:
    StreamSource(Stream* stream, int32_t width) : m_stream(stream) {
        int32_t const remaining = stream->Remaining();
        m_limit = width < 0 || width > remaining ? remaining : width;
    }
    int Peek() const {
        unsigned char c = 0;
        if (m_pos >= m_limit || m_stream->PeekCh(c) != 0)
            return -1;
        return c;
    }
    void Next() {
        unsigned char c = 0;
        if (m_stream->GetCh(c) == 0)
            ++m_pos;
    }
    int32_t Mark() const { return m_pos; }
    void Back(int32_t mark) {
        m_stream->Move(mark - m_pos);
        m_pos = mark;
    }

private:
    Stream* m_stream;
    int32_t m_limit = 0;
    int32_t m_pos = 0;
};

inline constexpr int32_t kNoNumberStatus = 1;
inline constexpr int32_t kNoCharBufStatus = 2;

inline void SetStatus(int32_t* status, int32_t value) {
    if (status)
        *status = value;
}

template <class Stream>
int64_t ReadStreamInteger(Stream* stream, int32_t width, int32_t typeCode, int32_t* status, int32_t base,
                          int32_t unsignedFlag, bool wide) {
    if (!stream || base < 2 || base > 36) {
        SetStatus(status, kNoNumberStatus);
        return 0;
    }
    StreamSource<Stream> source(stream, width);
    bool read = false;
    int64_t const v = ReadInteger(source, typeCode, base, unsignedFlag == 0, wide, read);
    if (!read)
        SetStatus(status, kNoNumberStatus);
    return v;
}

}  // namespace zb::textnum

// An integer in base 2 to 36, as the 32-bit readers read it.
template <class Stream>
int32_t ReadIntFromStream(Stream* stream, int32_t width, int32_t typeCode, int32_t* status, int32_t base,
                          int32_t unsignedFlag) {
    return int32_t(zb::textnum::ReadStreamInteger(stream, width, typeCode, status, base, unsignedFlag, false));
}

// The same in 64 bits.
template <class Stream>
int64_t ReadInt64FromStream(Stream* stream, int32_t width, int32_t typeCode, int32_t* status, int32_t base,
                            int32_t unsignedFlag) {
    return zb::textnum::ReadStreamInteger(stream, width, typeCode, status, base, unsignedFlag, true);
}

// The extent of the number's text at the stream position, which the stream
// moves past.
template <class Stream>
int32_t SkipNumberText(Stream* stream, int32_t width, int32_t decimalSeparator, int32_t* status) {
    if (!stream) {
        zb::textnum::SetStatus(status, zb::textnum::kNoNumberStatus);
        return 0;
    }
    zb::textnum::StreamSource<Stream> source(stream, width);
    if (!zb::textnum::ScanNumber(source, decimalSeparator & 0xFF)) {
        zb::textnum::SetStatus(status, zb::textnum::kNoNumberStatus);
        return 0;
    }
    return source.Mark();
}

// A floating-point number (with an SI prefix right after its digits when the
// high half of typeAndFlags is set) stored as the type code in its low half;
// value is left alone when there is no number. Returns the status, 0 when a
// number was read.
template <class Stream>
int32_t ReadFloatFromStream(Stream* stream, int32_t width, int32_t typeAndFlags, void* value,
                            int32_t decimalSeparator) {
    using namespace zb::textnum;
    if (!stream)
        return kNoNumberStatus;
    int32_t const separator = decimalSeparator & 0xFF;
    bool const allowPrefix = (typeAndFlags >> 16) != 0;
    StreamSource<Stream> source(stream, width);
    NumberShape shape;
    if (!ScanNumber(source, separator, &shape))
        return kNoNumberStatus;
    if (allowPrefix && !shape.special && !shape.exponent)
        TakePrefix(source);
    int32_t const length = source.Mark();
    source.Back(0);
    unsigned char* const bytes = stream->MakeCharBuf(length);
    if (!bytes)
        return kNoCharBufStatus;
    char const* p = reinterpret_cast<char const*>(bytes);
    double const d = SciStrToDouble(&p, length, separator, allowPrefix ? 1 : 0);
    stream->KillCharBuf();
    int32_t const type = typeAndFlags & 0xFFFF;
    if (value && type >= kNumInt8 && type <= kNumComplexExtended)
        ConvertNum(kNumDouble, &d, type, value);
    return 0;
}
