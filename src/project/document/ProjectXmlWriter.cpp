/*
 * Writes a project document as indented XML, walking the item tree from the root and sending each
 * finished piece to the sink. An item writes its start tag with attributes, then its properties,
 * then its child items by recursion; the start tag is held back until the first child shows that
 * it needs a closing partner. Text passes through the escaping functions, except stored markup
 * that parses as element content. Any failure ends the whole walk, and what the sink took before
 * that is not withdrawn.
 */
#include "project/document/ProjectXmlWriter.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "platform/VRQExceptions.h"
#include "platform/VRQUuencode.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectXmlEscape.h"
#include "typedesc/core/flat/TDNesting.h"

using ql::vrq::WideString;

namespace {

// Indexed directly by m_tag, so the order must follow the tag values. The range check at the start
// of CProjectDataProperty::WriteXml keeps the null entry and indexes past the end from being used.
char const* const kTypeWords[] = {nullptr, "Str", "Int", "Bin", "Ref", "Dbl", "UInt", "Bool", "Xml", "Path"};

void Indent(std::string* line, int32_t depth) {
    // A negative depth would become a huge count in the cast; CProjectDataItem::WriteXml refuses
    // one before it gets here.
    line->append(3 * static_cast<std::size_t>(depth), ' ');
}

template <class T>
void AppendNumber(std::string* out, T value) {
    // to_chars ignores the locale, so the decimal separator is always a point, and it adds no
    // final zero. The shortest form of a double needs at most 24 characters.
    char buffer[32];
    auto const [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc())
        out->append(buffer, end);
}

// Stored markup is written as it is, so it must stand as element content.
bool IsWellFormedContent(std::u16string const& markup) {
    ql::vrq::NarrowString const utf8 = ql::vrq::WideToUtf8(WideString(markup));
    // The wrapper supplies the single root a document needs, so "a<b/>" passes although it has
    // text beside an element. "</x><x>" fails, since it would make two roots.
    return XmlParserAccepts("<x>" + std::string(utf8.c_str(), utf8.size()) + "</x>");
}

// A value starting with "/" is already an item path. Otherwise it is read as a GUID and written as
// the path of the item it names. Without a document, a valid GUID or a matching item the element
// stays empty and the result is still true; false comes only from text that XML cannot hold.
bool RefContent(CProjectDataItem const* owner, std::u16string const& value, std::string* out) {
    if (!value.empty() && value[0] == u'/')
        return EscapeText(WideString(value), out);
    CProjectData* const document = owner ? owner->Document() : nullptr;
    if (!document)
        return true;
    ql::vrq::Guid id;
    try {
        id = ql::vrq::Guid::fromString(WideString(value));
    } catch (ql::vrq::exception::BadGuidString const&) {
        return true;  // no GUID: no content
    }
    CProjectDataItem const* const target = document->FindItem(id);
    return !target || EscapeText(target->GetItemPath(), out);
}

}  // namespace

HRESULT CProjectDataProperty::WriteXml(WideString const& name, ProjectXmlSink& out, int32_t depth) const {
    if (m_tag < kzbPropStr || m_tag > kzbPropPath)
        return S_OK;  // no type word: the property is left out
    // The element is collected here and sent in one Write, so a property that fails to escape
    // leaves nothing of itself in the sink.
    std::string line;
    Indent(&line, depth);
    line += "<Property Name=\"";
    if (!EscapeAttribute(name, &line))
        return E_FAIL;
    line += "\" Type=\"";
    line += kTypeWords[m_tag];
    line += "\">";
    std::u16string const empty;
    std::u16string const& text = Text() ? *Text() : empty;
    bool ok = true;
    switch (m_tag) {
        case kzbPropStr: case kzbPropPath: ok = EscapeText(WideString(text), &line); break;
        case kzbPropRef: ok = RefContent(m_owner, text, &line); break;
        case kzbPropXml:
            // Markup as it is; text that is no markup (read under another
            // "X" type word, or set so) as escaped text.
            if (IsWellFormedContent(text)) {
                ql::vrq::NarrowString const utf8 = ql::vrq::WideToUtf8(WideString(text));
                line.append(utf8.c_str(), utf8.size());
            } else {
                ok = EscapeText(WideString(text), &line);
            }
            break;
        // A missing value is written as zero, here and in the two cases below, and as false for a
        // Bool.
        case kzbPropInt: AppendNumber(&line, Get<int32_t>() ? *Get<int32_t>() : 0); break;
        case kzbPropUInt: AppendNumber(&line, Get<uint32_t>() ? *Get<uint32_t>() : 0u); break;
        // The shortest text that reads back as the same double.
        case kzbPropDbl: AppendNumber(&line, Get<double>() ? *Get<double>() : 0.0); break;
        case kzbPropBool: line += Get<bool>() && *Get<bool>() ? "true" : "false"; break;
        case kzbPropBin:
            // Uuencoded text can contain "&" and "<", so it is escaped like other content. No
            // bytes give an empty element.
            if (Bytes() && !Bytes()->empty()) {
                ql::vrq::NarrowString const coded = ql::vrq::Uuencode(ql::vrq::AutoBuffer(Bytes()->data(), Bytes()->size()));
                EscapeTextUtf8(coded.c_str(), coded.size(), &line);
            }
            break;
        default: break;
    }
    if (!ok)
        return E_FAIL;
    line += "</Property>\n";
    return out.Write(line) ? S_OK : E_FAIL;
}

HRESULT CProjectDataItem::WriteXml(ProjectXmlSink& out, int32_t depth, std::string_view firstChildren) const {
    if (!m_persistingItem)
        return S_OK;
    // The reader refuses deeper documents; what is written must read back.
    if (depth < 0 || static_cast<uint32_t>(depth) >= kMaxNestingDepth)
        return E_FAIL;
    ql::vrq::NarrowString const name = ql::vrq::WideToUtf8(WideString(DataTypeToElementName(m_kind)));
    std::string line;
    Indent(&line, depth);
    line += '<';
    line += name.c_str();
    auto attribute = [&](WideString const& key, WideString const& value, bool always = false) {
        // Leaving out an empty attribute counts as success; false means only that the value could
        // not be escaped.
        if (value.empty() && !always)
            return true;
        ql::vrq::NarrowString const k = ql::vrq::WideToUtf8(key);
        line += ' ';
        line.append(k.c_str(), k.size());
        line += "=\"";
        bool const ok = EscapeAttribute(value, &line);
        line += '"';
        return ok;
    };
    // The reader refuses an Item without both, so an Item writes them also empty.
    bool const required = m_kind == kzbItem;
    if (!attribute(WideString(u"Name"), m_label, required) || !attribute(WideString(u"Type"), m_type, required))
        return E_FAIL;
    for (auto const& [key, value] : m_attributes) {
        // These keys are data, unlike the fixed Name and Type, and are put into the tag unescaped.
        // One that is no XML name would break the markup.
        if (!IsXmlName(key))
            return E_FAIL;
        WideString text = value;
        WideString converted;
        // A URL that cannot be converted is written as stored, and the write goes on.
        if (key == WideString(u"URL") && m_document && m_document->ConvertUrlForWriting(value, &converted))
            text = converted;
        if (!attribute(key, text))
            return E_FAIL;
    }
    bool open = false;
    // Called before every child. The first call ends the start tag and sends it; later calls do
    // nothing. Clearing the line also readies it for the end tag.
    auto openTag = [&]() {
        if (open)
            return true;
        open = true;
        line += ">\n";
        bool const ok = out.Write(line);
        line.clear();
        return ok;
    };
    if (!firstChildren.empty() && (!openTag() || !out.Write(firstChildren)))
        return E_FAIL;
    if (m_persistingChildren)
        for (auto const& [key, property] : m_properties) {
            // The same tag range is tested again inside the property's WriteXml, but it has to be
            // known before openTag. Otherwise an item whose properties are all skipped would get
            // an empty body instead of "/>".
            if (!property->Persistent() || property->Tag() < kzbPropStr || property->Tag() > kzbPropPath)
                continue;
            if (!openTag() || property->WriteXml(key, out, depth + 1) != S_OK)
                return E_FAIL;
        }
    for (CProjectDataItem const* child : m_children) {
        // With m_persistingChildren off, only children of kind kzbItem are dropped, along with the
        // properties above; children of other kinds are still written.
        if (!child->m_persistingItem || (!m_persistingChildren && child->m_kind == kzbItem))
            continue;
        if (!openTag() || child->WriteXml(out, depth + 1) != S_OK)
            return E_FAIL;
    }
    if (!open) {
        line += "/>\n";
        return out.Write(line) ? S_OK : E_FAIL;
    }
    Indent(&line, depth);
    line += "</";
    line += name.c_str();
    line += ">\n";
    return out.Write(line) ? S_OK : E_FAIL;
}

HRESULT WriteProjectDocument(CProjectData const& document, ProjectXmlSink& out) {
    CProjectDataItem const* const root = document.Root();
    // A root that does not persist would leave a file without a document.
    if (!root || !root->PersistsItem() || !out.Write(kProjectXmlDeclaration))
        return E_FAIL;
    // Plug-in records are the root's first children, so the file keeps one
    // document element and reads back with them.
    std::string plugins;
    for (CProjectData::PluginVersion const& p : document.PluginVersions()) {
        // The three literal spaces equal Indent at depth 1, the level of the root's children. The
        // single quotes are fine for any name because the attribute table escapes both kinds.
        plugins += "   <Plugin Name='";
        if (!EscapeAttribute(p.name, &plugins))
            return E_FAIL;
        plugins += "' Version='";
        // The version is written as a signed 32-bit number, so 4294967295 would appear as -1.
        AppendNumber(&plugins, static_cast<long>(static_cast<int32_t>(p.version)));
        plugins += "'/>\n";
    }
    return root->WriteXml(out, 0, plugins);
}
