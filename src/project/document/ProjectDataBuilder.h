// The reader of project XML: builds a document's item tree from a file
// (parsed in 1024-byte chunks as it is read) or from a buffer, over expat.
// The first failure ends the parse; items attached before it stay with the
// document, the others are released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <expat.h>

#include "platform/VRQText.h"
#include "project/document/ProjectInterfaces.h"

class CProjectData;
class CProjectDataItem;
class CProjectDataProperty;

class CProjectDataBuilder {
public:
    explicit CProjectDataBuilder(CProjectData* document);
    ~CProjectDataBuilder();
    CProjectDataBuilder(CProjectDataBuilder const&) = delete;
    CProjectDataBuilder& operator=(CProjectDataBuilder const&) = delete;

    // 0; 0x80004005 for a parse or build failure and a file that cannot be
    // read, 0x80070005 for one that may not be read.
    HRESULT ParseFile(ql::vrq::WideString const& path);
    HRESULT ParseBuffer(char const* text, std::size_t length);

    static constexpr std::size_t kChunkSize = 1024;

private:
    enum class Kind { kItem, kProperty, kPlugin };
    struct Entry {
        Kind kind;
        void* object;
    };

    static void XMLCALL OnStartElementHandler(void* self, XML_Char const* name, XML_Char const** attributes);
    static void XMLCALL OnEndElementHandler(void* self, XML_Char const* name);
    static void XMLCALL OnCharacterDataHandler(void* self, XML_Char const* text, int length);

    void StartElement(char const* name, char const** attributes);
    void EndElement(char const* name);
    void CharacterData(char const* text, std::size_t length);
    void StartItem(_zbProjectDataType kind, CProjectDataItem* parent, char const** attributes);
    void StartProperty(CProjectDataItem* parent, char const** attributes);
    void StartPlugin(char const** attributes);
    HRESULT Feed(char const* text, std::size_t length, bool final);
    void Fail();
    HRESULT Result(bool parsed) const;

    XML_Parser m_parser;
    CProjectData* m_document;
    std::vector<Entry> m_stack;
    std::string m_pending;
    bool m_capturing = false;
    int32_t m_captureDepth = 0;
    uint32_t m_itemDepth = 0;
    HRESULT m_status = S_OK;
};
