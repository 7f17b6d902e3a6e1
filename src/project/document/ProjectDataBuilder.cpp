#include "project/document/ProjectDataBuilder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "manager/report/DebugStream.h"
#include "platform/VRQExceptions.h"
#include "platform/VRQGuid.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectDataProperty.h"
#include "project/document/ProjectFileIO.h"
#include "project/document/ProjectXmlEscape.h"
#include "typedesc/core/flat/TDNesting.h"

static const char _rcsid_[] = "";

using ql::vrq::WideString;

namespace {

WideString Wide(char const* utf8) {
    return ql::vrq::Utf8ToWide(ql::vrq::NarrowString(utf8));
}

bool Is(char const* a, char const* b) {
    return std::strcmp(a, b) == 0;
}

// The value of the attribute of that name, or null.
char const* Find(char const** attributes, char const* name) {
    for (char const** a = attributes; a && a[0]; a += 2)
        if (Is(a[0], name))
            return a[1];
    return nullptr;
}

// Observers see nothing of a parse: notification is off while it runs.
class QuietDocument {
public:
    explicit QuietDocument(CProjectData* document) : m_document(document) {
        m_document->EnableObserverNotification(0);
    }
    ~QuietDocument() { m_document->EnableObserverNotification(1); }
    QuietDocument(QuietDocument const&) = delete;
    QuietDocument& operator=(QuietDocument const&) = delete;

private:
    CProjectData* m_document;
};

}  // namespace

CProjectDataBuilder::CProjectDataBuilder(CProjectData* document)
    : m_parser(XML_ParserCreate("utf-8")), m_document(document) {
    m_document->AddRef();
    if (!m_parser) {
        m_status = E_OUTOFMEMORY;
        return;
    }
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, OnStartElementHandler, OnEndElementHandler);
    XML_SetCharacterDataHandler(m_parser, OnCharacterDataHandler);
}

CProjectDataBuilder::~CProjectDataBuilder() {
    if (m_parser)
        XML_ParserFree(m_parser);
    for (Entry const& e : m_stack)
        if (e.kind == Kind::kItem)
            static_cast<CProjectDataItem*>(e.object)->Release();
    m_document->Release();
}

void XMLCALL CProjectDataBuilder::OnStartElementHandler(void* self, XML_Char const* name,
                                                        XML_Char const** attributes) {
    static_cast<CProjectDataBuilder*>(self)->StartElement(name, attributes);
}

void XMLCALL CProjectDataBuilder::OnEndElementHandler(void* self, XML_Char const* name) {
    static_cast<CProjectDataBuilder*>(self)->EndElement(name);
}

void XMLCALL CProjectDataBuilder::OnCharacterDataHandler(void* self, XML_Char const* text, int length) {
    if (length > 0)
        static_cast<CProjectDataBuilder*>(self)->CharacterData(text, static_cast<std::size_t>(length));
}

void CProjectDataBuilder::Fail() {
    m_status = E_FAIL;
    XML_StopParser(m_parser, XML_FALSE);
}

void CProjectDataBuilder::StartElement(char const* name, char const** attributes) {
    if (m_status < 0)
        return;
    if (m_capturing) {
        ++m_captureDepth;
        m_pending += '<';
        m_pending += name;
        for (char const** a = attributes; a[0]; a += 2) {
            m_pending += ' ';
            m_pending += a[0];
            m_pending += "=\"";
            EscapeAttributeUtf8(a[1], &m_pending);
            m_pending += '"';
        }
        m_pending += '>';
        return;
    }
    if (!m_stack.empty() && m_stack.back().kind != Kind::kItem) {
        Fail();  // only "Xml" properties hold markup
        return;
    }
    CProjectDataItem* const parent =
        m_stack.empty() ? nullptr : static_cast<CProjectDataItem*>(m_stack.back().object);
    _zbProjectDataType const kind = ElementNameToDataType(Wide(name).c_str());
    if (kind == kzbProperty)
        StartProperty(parent, attributes);
    else if (parent && m_stack.size() == 1 && Is(name, "Plugin"))
        StartPlugin(attributes);
    else
        StartItem(kind, parent, attributes);
}

void CProjectDataBuilder::StartItem(_zbProjectDataType kind, CProjectDataItem* parent, char const** attributes) {
    // Item trees are loaded, written, copied and destroyed recursively.
    if (m_itemDepth >= kMaxNestingDepth) {
        Fail();
        return;
    }
    CProjectDataItem* item = nullptr;
    m_status = m_document->NewItem(kind, &item);
    if (m_status < 0) {
        XML_StopParser(m_parser, XML_FALSE);
        return;
    }
    bool label = false, type = false;
    for (char const** a = attributes; a[0] && m_status >= 0; a += 2) {
        WideString const key = Wide(a[0]);
        WideString value = Wide(a[1]);
        label = label || Is(a[0], "Name") || Is(a[0], "Label");
        type = type || Is(a[0], "Type");
        WideString converted;
        if (Is(a[0], "URL") && m_document->ConvertUrlForReading(value, &converted))
            value = converted;
        m_status = item->SetAttribute(key.c_str(), value.c_str());
        // The ID map keeps its first item: a second item read with the same
        // ID is given a fresh one.
        if (m_status >= 0 && Is(a[0], "ID") && !item->ID().isNull() && m_document->FindItem(item->ID()) != item) {
            ql::vrq::NarrowString const text = ql::vrq::WideToUtf8(item->ID().toString());
            DebugStream("project/ProjectDataBuilder", __LINE__, _rcsid_, kDWarn)
                << "duplicate item ID " << text.c_str() << " given a fresh one";
            item->SetPersistentID(ql::vrq::Guid::make());
        }
    }
    if (m_status >= 0 && kind == kzbItem && (!label || !type))
        m_status = E_FAIL;
    if (m_status >= 0)
        m_status = parent ? parent->AppendChild(item, nullptr) : m_document->SetRoot(item);
    if (m_status < 0) {
        item->Release();
        XML_StopParser(m_parser, XML_FALSE);
        return;
    }
    m_stack.push_back({Kind::kItem, item});
    ++m_itemDepth;
}

void CProjectDataBuilder::StartProperty(CProjectDataItem* parent, char const** attributes) {
    char const* const name = Find(attributes, "Name");
    char const* const type = Find(attributes, "Type");
    if (!parent || !name || !type) {
        Fail();
        return;
    }
    CProjectDataProperty* const property = parent->FindOrCreateProperty(Wide(name).c_str(), true);
    if (!property) {
        Fail();
        return;
    }
    property->SetTypeFromText(Wide(type).c_str());
    // Markup is kept for whatever type word the property's type was read
    // from ("Xml", "XmlStr"...), so that its text is escaped as markup.
    if (property->Tag() == kzbPropXml) {
        m_capturing = true;
        m_captureDepth = 0;
    }
    m_pending.clear();
    m_stack.push_back({Kind::kProperty, property});
}

// A plug-in record, a direct child of the root: <Plugin Name='n' Version='v'/>.
void CProjectDataBuilder::StartPlugin(char const** attributes) {
    char const* const name = Find(attributes, "Name");
    char const* const version = Find(attributes, "Version");
    if (!name || !version) {
        Fail();
        return;
    }
    try {
        int32_t const value = ql::vrq::osdep::StringToInt32(Wide(version), 10);
        m_document->SetPluginVersion(Wide(name).c_str(), static_cast<uint32_t>(value));
    } catch (ql::vrq::exception::UnableToConvert const&) {
        Fail();
        return;
    }
    m_stack.push_back({Kind::kPlugin, nullptr});
}

void CProjectDataBuilder::EndElement(char const* name) {
    if (m_status < 0)
        return;
    if (m_capturing) {
        if (--m_captureDepth >= 0) {
            m_pending += "</";
            m_pending += name;
            m_pending += '>';
            return;
        }
        m_capturing = false;
    }
    if (m_stack.empty())
        return;
    Entry const top = m_stack.back();
    m_stack.pop_back();
    if (top.kind == Kind::kItem) {
        --m_itemDepth;
        static_cast<CProjectDataItem*>(top.object)->Release();
    } else if (top.kind == Kind::kProperty) {
        // Text that does not convert leaves the value cleared.
        if (!m_pending.empty())
            static_cast<CProjectDataProperty*>(top.object)->SetText(ql::vrq::Utf8ToWide(ql::vrq::NarrowString(
                m_pending.c_str(), m_pending.size())));
        m_pending.clear();
    }
}

void CProjectDataBuilder::CharacterData(char const* text, std::size_t length) {
    if (m_status < 0 || m_stack.empty())
        return;
    if (m_capturing)
        EscapeTextUtf8(text, length, &m_pending);
    else if (m_stack.back().kind == Kind::kProperty)
        m_pending.append(text, length);
    // Text directly inside an item or a plug-in record is no value: ignored.
}

HRESULT CProjectDataBuilder::Feed(char const* text, std::size_t length, bool final) {
    do {
        std::size_t const n = std::min<std::size_t>(length, INT_MAX);
        bool const last = final && n == length;
        if (XML_Parse(m_parser, text, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return E_FAIL;
        text += n;
        length -= n;
    } while (length > 0);
    return S_OK;
}

HRESULT CProjectDataBuilder::Result(bool parsed) const {
    return parsed && m_status >= 0 ? S_OK : E_FAIL;
}

HRESULT CProjectDataBuilder::ParseFile(WideString const& path) {
    QuietDocument const quiet(m_document);
    if (!m_parser || path.empty())
        return E_FAIL;
    ql::vrq::NarrowString const name = ql::vrq::WideToUtf8(path);
    ProjectFileIO const& io = GetProjectFileIO();
    PlatformFile* file = nullptr;
    if (int const err = io.open(name.c_str(), PlatformFileMode::kRead, &file))
        return err == EACCES ? E_ACCESSDENIED : E_FAIL;
    bool parsed = true;
    char chunk[kChunkSize];
    for (;;) {
        std::size_t const n = io.read(file, chunk, sizeof chunk);
        if (n < sizeof chunk && io.hasError(file)) {
            parsed = false;
            break;
        }
        bool const final = n < sizeof chunk;
        if (Feed(chunk, n, final) != S_OK) {
            parsed = false;
            break;
        }
        if (final)
            break;
    }
    io.close(file);
    return Result(parsed);
}

HRESULT CProjectDataBuilder::ParseBuffer(char const* text, std::size_t length) {
    QuietDocument const quiet(m_document);
    if (!m_parser || (!text && length))
        return E_FAIL;
    return Result(Feed(text ? text : "", length, true) == S_OK);
}
