// Readers that split path text of one convention into name elements, and the builder that turns
// the elements of any reader into a path.
//
// A reader works over the caller's text, which must outlive it. An element is a pair of offsets
// (start, length) into the text; -1 in either marks the end of the elements.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class PathFormatReader {
public:
    // Walks the elements of one reader.
    class Iterator {
    public:
        bool HasMore() { return m_reader.HasMore(&m_start, &m_length); }
        void Next() { m_reader.GetNext(&m_start, &m_length); }
        void Reset() { m_reader.Reset(&m_start, &m_length); }
        // Copies the element's name into a 256-byte Pascal-string buffer; 0 when it was cut.
        int32_t Extract(unsigned char* name) { return m_reader.Extract(&m_start, &m_length, name); }

    private:
        friend class PathFormatReader;
        explicit Iterator(PathFormatReader& reader) : m_reader(reader) { Reset(); }

        PathFormatReader& m_reader;
        int32_t m_start = -1;
        int32_t m_length = -1;
    };

    PathFormatReader(char const* text, int32_t length);
    virtual ~PathFormatReader();
    PathFormatReader(PathFormatReader const&) = delete;
    PathFormatReader& operator=(PathFormatReader const&) = delete;

    // The type of the path the text describes (fAbsPath, fRelPath or fUNCPath).
    virtual int16_t PathType() const = 0;
    virtual Iterator FirstElement();
    virtual void GetNext(int32_t* start, int32_t* length);
    virtual void Reset(int32_t* start, int32_t* length);
    virtual int32_t Extract(int32_t* start, int32_t* length, unsigned char* name);
    virtual bool HasMore(int32_t* start, int32_t* length);
    virtual bool CharacterIsSeparator(int32_t i);
    virtual int32_t NextCharacterOffset(int32_t i);
    virtual int32_t CharacterPastPathType();
    virtual int32_t NextSeparatorCharacter(int32_t i);
    // Copies the element's bytes, cut to 255; 0 when it was cut, else 1.
    virtual int32_t GetActualElementName(int32_t* start, int32_t* length, unsigned char* name);

    // 0, or the error that kept the reader from being set up.
    MgErr Status() const { return m_status; }

protected:
    bool Inside(int32_t i) const { return i >= 0 && i < m_length; }
    // The element ending at the next separator from start, or at the end of the text.
    int32_t ElementLength(int32_t start);

    char const* m_text;
    int32_t m_length;
    MgErr m_status = mgNoErr;
};

// "." and empty elements are skipped, ".." is the up-level component.
class PathFormatReaderDotted : public PathFormatReader {
public:
    using PathFormatReader::PathFormatReader;

    void GetNext(int32_t* start, int32_t* length) override;
    void Reset(int32_t* start, int32_t* length) override;
    int32_t Extract(int32_t* start, int32_t* length, unsigned char* name) override;
    virtual void SkipToNextIfNeeded(int32_t* start, int32_t* length);

protected:
    bool IsDotOrEmpty(int32_t start, int32_t length) const;
};

// The engine's own text: "/" separates names; a leading "~" names a home folder.
class PathFormatReaderUnix : public PathFormatReaderDotted {
public:
    PathFormatReaderUnix(char const* text, int32_t length);
    ~PathFormatReaderUnix() override;

    int16_t PathType() const override { return m_type; }
    bool CharacterIsSeparator(int32_t i) override;
    int32_t NextCharacterOffset(int32_t i) override { return i + 1; }

private:
    char* m_expanded = nullptr;  // owned; the text after "~" expansion
    int16_t m_type;
};

// The platform-independent text of saved data and protocols; "//server/share/..." is a network
// path.
class PathFormatReaderPlatformIndependent : public PathFormatReaderDotted {
public:
    PathFormatReaderPlatformIndependent(char const* text, int32_t length);

    int16_t PathType() const override { return m_type; }
    void Reset(int32_t* start, int32_t* length) override;
    int32_t Extract(int32_t* start, int32_t* length, unsigned char* name) override;
    bool CharacterIsSeparator(int32_t i) override;

protected:
    struct WithType {};
    PathFormatReaderPlatformIndependent(char const* text, int32_t length, WithType, int16_t type)
        : PathFormatReaderDotted(text, length), m_type(type) {}

    int16_t m_type;
};

// Text in the backslash convention: "C:\dir", "\\server\share\dir", "dir\name".
class PathFormatReaderWin : public PathFormatReaderPlatformIndependent {
public:
    PathFormatReaderWin(char const* text, int32_t length);

    void GetNext(int32_t* start, int32_t* length) override;
    void Reset(int32_t* start, int32_t* length) override;
    int32_t Extract(int32_t* start, int32_t* length, unsigned char* name) override;
    bool CharacterIsSeparator(int32_t i) override;
    int32_t CharacterPastPathType() override { return 0; }
    virtual int32_t NextColonOffset(int32_t i);
};

// The colon convention: "volume:dir:name", ":relative:name".
class PathFormatReaderMac : public PathFormatReader {
public:
    PathFormatReaderMac(char const* text, int32_t length);

    int16_t PathType() const override { return m_type; }
    bool CharacterIsSeparator(int32_t i) override;

private:
    int16_t m_type;
};

// Builds the path that the reader's elements describe into the caller's variable (allocating a
// handle when it holds null) and normalises it.
MgErr BuildPathFromReader(PathFormatReader& reader, Path_t*** var);
