// Finding one element of XML text by its tag, apart from the data reader:
// the start tag "<tag" (the name ends there: a ">", a "/" or a space
// follows), its ">", and, unless the start tag closes itself with "/>", the
// end tag "</tag>" that matches it, nested start tags of the same name
// counted. Not a general XML parser: no comments, CDATA sections or quoted
// ">" are known. Only the text's length bytes are read, each a few times at
// most.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"

inline constexpr MgErr kXmlNoStartTagEnd = 1395;
inline constexpr MgErr kXmlNoEndTag = 1104;

struct XmlElement {
    // The start tag's text after the name, and the text between the start
    // and end tags, both without surrounding white space.
    std::string attributes;
    std::string content;
    // The offset just after the element; -1 when no start tag was found.
    int32_t next = -1;
};

// The element of the tag whose start tag begins at offset (atOffset) or is
// the first at or after it. 0 also when none is found (next -1); 1395 when
// the start tag has no ">"; 1104 when its end tag is missing; 1 for a null
// text of some length, a null or empty tag, or an offset outside the text
// (a null text of length 0 is empty). On an error next is -1.
MgErr FindXMLElement(char const* text, int32_t length, char const* tag, int32_t offset, bool atOffset,
                     XmlElement* found);
