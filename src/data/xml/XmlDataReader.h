// The reader of the XML data format: the descriptor drives the parse, each
// step expecting the element its type calls for and storing the value in
// place. Not a general XML parser: markup is found by searching for "<",
// ">", a space and "</"; comments are removed first; only "&lt;", "&gt;"
// and "&amp;" are decoded, in texts. Every search is bounded by the text
// and none restarts from its start, so a text is read in linear time.
#pragma once

#include <cstdint>
#include <string>

#include "data/xml/XmlDataNames.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

// Lets arrays of fixed or bounded size be resized.
inline constexpr uint32_t kXmlResizeFixedArrays = 0x80;

class XMLDataReader {
public:
    // Copies length bytes of text and removes the comments (1104 for one
    // without its end).
    XMLDataReader(void const* text, uint32_t length, uint32_t version, ZBContext const* context, uint32_t flags);
    virtual ~XMLDataReader();
    XMLDataReader(XMLDataReader const&) = delete;
    XMLDataReader& operator=(XMLDataReader const&) = delete;

    virtual MgErr GetError() const { return m_error; }
    virtual ZBContext const* GetContext() const { return m_context; }
    // The version word given at construction; the parse does not consult it.
    uint32_t GetVersion() const { return m_version; }
    // One element into the datum (null: the element is checked as far as
    // its start); the sticky error.
    virtual MgErr ReadData(TDR const& td, void* datum);

private:
    bool Fail(MgErr err) {
        if (!m_error)
            m_error = err;
        return false;
    }
    // The child element of the tag; its content in m_value.
    bool ReadChild(char const* tag);
    bool ReadEndTag();
    bool FindFirstTag();
    size_t TagNameEnd(size_t lt, size_t gt) const;
    bool CheckDigits(std::string const& text);
    void RemoveComments(char const* text, uint32_t length);
    // The end tag of start tag i occurs at or after the position.
    bool EndTagAhead(int32_t i);

    bool ReadInteger(TDR const& td, uint8_t code, void* datum);
    bool ReadReal(uint8_t code, void* datum);
    bool ReadText(uint8_t code, void* datum);
    bool ReadPath(void* datum);
    bool ReadEnum(TDR const& td, uint8_t code, void* datum);
    bool ReadRefnum(TDR const& td, void* datum);
    bool SkipVariant();
    bool ReadMeasure(TDR const& td, void* datum);
    bool RewriteOldWaveform();
    bool ReadCluster(TDR const& td, uint8_t* datum);
    bool ReadArray(TDR const& td, void* datum);
    bool SkipArrayTemplate();
    // The next "</" is followed by the end tag of the name.
    bool ExpectEndTag(char const* tag);

    uint32_t m_version;
    uint32_t m_flags;
    ZBContext const* m_context;
    MgErr m_error = mgNoErr;
    std::string m_doc;
    std::string m_tag;
    std::string m_value;
    size_t m_pos = 0;
    // The last place of each end tag in the text; -2 until looked up.
    int64_t m_lastEnd[kXmlStartTagCount];
};

// The text with "&lt;", "&gt;" and "&amp;" decoded, one level only.
std::string DecodeXmlEntities(char const* text, size_t n);
