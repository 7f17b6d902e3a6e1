// Finds elements in arbitrary text. The first byte picks the tag (its low 6
// bits, from the format's start tags and child elements) and whether the
// element must stand at the offset (bit 7); the second byte, modulo the
// text's length + 1, is the offset; the rest is the text, in a copy of
// exactly that length. An element found lies inside the text after the
// offset, its parts trimmed, and one that must stand at the offset begins
// there with its name; the siblings found one after the other from the
// start move forward every time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "XmlElementFuzzTags.h"
#include "data/xml/XmlElementFinder.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool Trimmed(std::string const& s) {
    return s.empty() || (!IsSpace(s.front()) && !IsSpace(s.back()));
}

// The outcome of one search, checked against the text.
MgErr CheckedFind(std::vector<char> const& text, char const* tag, int32_t offset, bool atOffset, XmlElement* found) {
    auto const n = static_cast<int32_t>(text.size());
    MgErr const err = FindXMLElement(text.data(), n, tag, offset, atOffset, found);
    Check(err == mgNoErr || err == kXmlNoStartTagEnd || err == kXmlNoEndTag);
    if (err || found->next < 0) {
        Check(found->next == -1 && found->content.empty() && found->attributes.empty());
        return err;
    }
    Check(found->next > offset && found->next <= n && text[static_cast<size_t>(found->next - 1)] == '>');
    Check(Trimmed(found->content) && Trimmed(found->attributes));
    // "<" and the name at least stand before the parts, the ">" after them.
    Check(found->content.size() + found->attributes.size() + std::strlen(tag) + 2 <=
          static_cast<size_t>(found->next - offset));
    if (atOffset) {
        std::string_view const all(text.data(), text.size());
        Check(text[static_cast<size_t>(offset)] == '<' && all.substr(static_cast<size_t>(offset) + 1).starts_with(tag));
    }
    return err;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 2 || size > (1u << 20))
        return 0;
    char const* const tag = xmlfuzz::ElementTag(data[0] & 0x3F);
    bool const atOffset = data[0] & 0x80;
    std::vector<char> const text(data + 2, data + size);
    auto const offset = static_cast<int32_t>(data[1] % (text.size() + 1));
    XmlElement found;
    CheckedFind(text, tag, offset, atOffset, &found);
    int32_t at = 0;
    while (CheckedFind(text, tag, at, false, &found) == mgNoErr && found.next >= 0) {
        Check(found.next > at);
        at = found.next;
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureZoneAndQuietReports();
    return 0;
}
