// A name that an identity owns (an I/O class, a user-defined kind name): a C
// string of at most 255 bytes, or none. The flat and saved forms hold it as a
// Pascal string padded with a zero byte to an even size; none is written as
// the empty string.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/report/MgErr.h"

class BinDataReader;
class BinDataWriter;

class TDRIDoName {
public:
    // The longest name the forms can hold.
    static constexpr uint32_t kMaxLength = 255;

    TDRIDoName() = default;
    TDRIDoName(TDRIDoName const&) = delete;
    TDRIDoName& operator=(TDRIDoName const&) = delete;

    // A copy of s, none for null: 0; 1 for more than 255 bytes (the name
    // unchanged); 2 without memory (the name then none).
    MgErr Set(char const* s);
    // The same from length bytes at p, which need no terminator; a zero
    // byte among them ends the name.
    MgErr Set(uint8_t const* p, uint32_t length);
    void Clear() {
        m_text.reset();
        m_length = 0;
    }

    bool Has() const { return m_text != nullptr; }
    // Null for none.
    char const* Get() const { return m_text.get(); }
    uint32_t Length() const { return m_length; }
    // The text, "" for none.
    char const* Text() const { return m_text ? m_text.get() : ""; }

    // The bytes of the padded Pascal string: 2 for none.
    uint32_t PaddedSize() const { return (m_length + 2u) & ~1u; }
    // Writes the padded Pascal string at p; the byte after it.
    uint8_t* WriteFlat(uint8_t* p) const;
    void WriteSaved(BinDataWriter* writer) const;
    // Reads a padded Pascal string (an empty one is a present empty name);
    // the reader's error, else the copy's.
    MgErr ReadSaved(BinDataReader* reader);

    // Byte-wise, none sorting before any name; and ignoring case, none
    // counting as the empty string.
    int32_t Compare(TDRIDoName const& other) const;
    bool EqualNoCase(TDRIDoName const& other) const;
    bool operator==(TDRIDoName const& other) const;
    // The string hash of the text; 0 for none.
    uint32_t Hash() const;

private:
    std::unique_ptr<char[]> m_text;
    uint32_t m_length = 0;
};

// The padded Pascal string at *at within [*at, end): its length and the
// start of its text; *at then lies after it. False when it does not lie
// within end.
bool ReadFlatRIDoName(uint8_t const** at, uint8_t const* end, uint8_t const** text, uint32_t* length);
