#include "data/xml/XmlElementFinder.h"

#include <string_view>

namespace {

using std::string_view;

constexpr size_t kNone = string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

string_view Trimmed(string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A tag name holds no markup and no white space.
bool IsTagName(string_view tag) {
    if (tag.empty())
        return false;
    for (char c : tag)
        if (c == '<' || c == '>' || c == '/' || IsSpace(c))
            return false;
    return true;
}

// "<tag" at p, the name not going on after the tag.
bool StartTagAt(string_view text, size_t p, string_view tag) {
    if (text[p] != '<' || text.size() - p - 1 < tag.size() || text.compare(p + 1, tag.size(), tag) != 0)
        return false;
    size_t const after = p + 1 + tag.size();
    return after == text.size() || text[after] == '>' || text[after] == '/' || IsSpace(text[after]);
}

// "</tag>" at p, white space allowed before the ">"; *end just after it.
bool EndTagAt(string_view text, size_t p, string_view tag, size_t* end) {
    if (text.size() - p < 3 + tag.size() || text[p + 1] != '/' || text.compare(p + 2, tag.size(), tag) != 0)
        return false;
    size_t q = p + 2 + tag.size();
    while (q < text.size() && IsSpace(text[q]))
        ++q;
    if (q == text.size() || text[q] != '>')
        return false;
    *end = q + 1;
    return true;
}

// The ">" closing the start tag at p; it closes the element too when a "/"
// after the name stands before it.
size_t StartTagEnd(string_view text, size_t p, string_view tag, bool* selfClosing) {
    size_t const nameEnd = p + 1 + tag.size();
    size_t const gt = text.find('>', nameEnd);
    *selfClosing = gt != kNone && gt > nameEnd && text[gt - 1] == '/';
    return gt;
}

}  // namespace

MgErr FindXMLElement(char const* text, int32_t length, char const* tag, int32_t offset, bool atOffset,
                     XmlElement* found) {
    if (!found)
        return mgArgErr;
    found->attributes.clear();
    found->content.clear();
    found->next = -1;
    if ((!text && length) || !tag || length < 0 || offset < 0 || offset > length || !IsTagName(tag))
        return mgArgErr;
    string_view const doc = text ? string_view(text, static_cast<size_t>(length)) : string_view();
    string_view const name(tag);
    size_t start = kNone;
    if (atOffset) {
        if (static_cast<size_t>(offset) < doc.size() && StartTagAt(doc, static_cast<size_t>(offset), name))
            start = static_cast<size_t>(offset);
    } else {
        for (size_t p = doc.find('<', static_cast<size_t>(offset)); p != kNone && start == kNone;
             p = doc.find('<', p + 1))
            if (StartTagAt(doc, p, name))
                start = p;
    }
    if (start == kNone)
        return mgNoErr;
    bool selfClosing = false;
    size_t const gt = StartTagEnd(doc, start, name, &selfClosing);
    if (gt == kNone)
        return kXmlNoStartTagEnd;
    size_t const nameEnd = start + 1 + name.size();
    string_view const attributes = Trimmed(doc.substr(nameEnd, (selfClosing ? gt - 1 : gt) - nameEnd));
    if (selfClosing) {
        found->attributes.assign(attributes);
        found->next = static_cast<int32_t>(gt + 1);
        return mgNoErr;
    }
    // One pass over the markup after the start tag; a nested start tag is
    // passed as a whole, so no byte is looked at more than a few times.
    size_t open = 1;
    size_t p = gt + 1;
    while ((p = doc.find('<', p)) != kNone) {
        size_t end = 0;
        if (EndTagAt(doc, p, name, &end)) {
            if (--open == 0) {
                found->attributes.assign(attributes);
                found->content.assign(Trimmed(doc.substr(gt + 1, p - gt - 1)));
                found->next = static_cast<int32_t>(end);
                return mgNoErr;
            }
            p = end;
        } else if (StartTagAt(doc, p, name)) {
            bool nestedClosed = false;
            size_t const nestedGt = StartTagEnd(doc, p, name, &nestedClosed);
            // No ">" further on: no end tag can follow either.
            if (nestedGt == kNone)
                break;
            if (!nestedClosed)
                ++open;
            p = nestedGt + 1;
        } else {
            ++p;
        }
    }
    return kXmlNoEndTag;
}
