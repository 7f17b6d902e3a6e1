// The writer of the XML data format: one datum as an element named after
// its type, walked by its descriptor. The writer counts (no output), grows a
// handle, or fills a fixed buffer whose end it never passes (74, sticky).
// The same writer in counting mode is the sizing pass, so the two agree.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class TDRRefnum;

class XMLDataWriter {
public:
    // out null: counting; a valid handle: its block, grown as needed; else a
    // fixed buffer of size bytes. Neither the buffer nor the handle is owned.
    XMLDataWriter(void* out, uint32_t size);
    virtual ~XMLDataWriter();
    XMLDataWriter(XMLDataWriter const&) = delete;
    XMLDataWriter& operator=(XMLDataWriter const&) = delete;

    MgErr GetError() const { return m_error; }
    uint32_t GetPosition() const { return m_position; }

    // Value lines; a null datum writes the empty value.
    virtual uint32_t WriteI8(void const* d) { return IntLine(d, 1); }
    virtual uint32_t WriteU8(void const* d) { return IntLine(d, 5); }
    virtual uint32_t WriteI16(void const* d) { return IntLine(d, 2); }
    virtual uint32_t WriteU16(void const* d) { return IntLine(d, 6); }
    virtual uint32_t WriteI32(void const* d) { return IntLine(d, 3); }
    virtual uint32_t WriteU32(void const* d) { return IntLine(d, 7); }
    virtual uint32_t WriteI64(void const* d) { return IntLine(d, 4); }
    virtual uint32_t WriteU64(void const* d) { return IntLine(d, 8); }
    virtual uint32_t WriteF32(unsigned char* d) { return RealLine(d, 0x09); }
    virtual uint32_t WriteF64(unsigned char* d) { return RealLine(d, 0x0A); }
    virtual uint32_t WriteFX(unsigned char* d) { return RealLine(d, 0x0B); }
    virtual uint32_t WriteCSG(unsigned char* d) { return ComplexLine(d, 0x0C); }
    virtual uint32_t WriteCDB(unsigned char* d) { return ComplexLine(d, 0x0D); }
    virtual uint32_t WriteCXT(unsigned char* d) { return ComplexLine(d, 0x0E); }
    virtual uint32_t WriteBool(void const* d) { return IntLine(d, 0x21); }
    virtual uint32_t WritePath(void const* d);
    // d points to a long-string handle.
    virtual uint32_t WriteLStr(void const* d) { return TextLine(d, true); }
    virtual uint32_t WritePict(void const* d) { return TextLine(d, false); }
    // One whole element; the bytes this call wrote, nested elements included.
    virtual uint32_t WriteData(TDR const& td, void const* datum);
    // A format text through the format engine; the new position, 0 on failure.
    virtual uint32_t PutString(char const* format);
    // A Pascal string escaped (nothing for null); the position.
    virtual uint32_t PutStringFormat(unsigned char const* text);
    // The new position, 0 on failure.
    virtual uint32_t PutBytes(void const* bytes, uint32_t n);
    virtual uint32_t WriteNumDims(int32_t n) { return Line("<Dimsize>%d</Dimsize>\\n", n); }
    virtual uint32_t WriteNumElts(int32_t n) { return Line("<NumElts>%d</NumElts>\\n", n); }
    virtual uint32_t WriteRefnum(void const* d);
    virtual uint32_t WriteRefnumType(TDRRefnum const& td);
    virtual uint32_t WriteEB(TDR const& td, void const* d) { return EnumBody(td, d, 1); }
    virtual uint32_t WriteEW(TDR const& td, void const* d) { return EnumBody(td, d, 2); }
    virtual uint32_t WriteEL(TDR const& td, void const* d) { return EnumBody(td, d, 4); }
    // The bytes escaped; the bytes written.
    virtual uint32_t StrToBufwEscChars(char const* text, int32_t n);

    // Room for n more bytes: false (nothing to store) once an error is held.
    bool EnsureSpace(uint32_t n);
    void WriteArray(TDR const& td, void const* datum);

private:
    enum class Mode { kCount, kHandle, kFixed };

    uint32_t Line(char const* format, int32_t v);
    uint32_t IntLine(void const* d, uint8_t code);
    uint32_t RealLine(void const* d, uint8_t code);
    uint32_t ComplexLine(void const* d, uint8_t code);
    uint32_t TextLine(void const* d, bool escaped);
    uint32_t EnumBody(TDR const& td, void const* d, int32_t width);
    void WriteCluster(TDR const& td, uint8_t const* datum);
    void WriteMeasure(TDR const& td, void const* datum);
    void WriteVariant(void const* datum);

    MgErr m_error = mgNoErr;
    uint32_t m_position = 0;
    uint32_t m_capacity = 0;
    uint8_t* m_buffer = nullptr;
    DSHandle m_handle = nullptr;
    Mode m_mode = Mode::kCount;
};

// The bytes of the text escaped: n, plus 3 for each '<' or '>', 4 for '&'.
uint32_t EscapedLength(char const* text, int32_t n);
