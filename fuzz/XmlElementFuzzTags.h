// The tag names the element-finder target looks for, picked by its selector
// byte: the start tags of the XML data format, then the child elements; the
// seed generator picks them by name.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/xml/XmlDataNames.h"

namespace xmlfuzz {

inline constexpr char const* kChildTags[] = {"Name", "Val", "NumElts", "Dimsize", "Choice", "RefKind", "RefType"};
inline constexpr uint32_t kElementTagCount = kXmlStartTagCount + sizeof kChildTags / sizeof kChildTags[0];

inline char const* ElementTag(uint32_t selector) {
    uint32_t const i = selector % kElementTagCount;
    return i < kXmlStartTagCount ? gXmlStartTags[i] : kChildTags[i - kXmlStartTagCount];
}

// The selector of the tag; kElementTagCount when it is not in the set.
inline uint32_t ElementTagSelector(char const* tag) {
    for (uint32_t i = 0; i < kElementTagCount; ++i)
        if (std::strcmp(ElementTag(i), tag) == 0)
            return i;
    return kElementTagCount;
}

}  // namespace xmlfuzz
