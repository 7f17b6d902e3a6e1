// Descriptors and text helpers for the tests of the XML data format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "DataTestSupport.h"
#include "KeptHandlesTest.h"
#include "data/measure/MDTRegistry.h"
#include "data/xml/XmlDataReader.h"
#include "data/xml/XmlEntryPoints.h"

namespace flat {

// An enumeration of the code (0x15 to 0x17) with the items.
inline Bytes Enum(uint8_t code, std::initializer_list<char const*> items) {
    Bytes parts = U16(static_cast<uint32_t>(items.size()));
    for (char const* item : items) {
        parts.push_back(static_cast<uint8_t>(std::strlen(item)));
        parts.insert(parts.end(), item, item + std::strlen(item));
    }
    if (parts.size() & 1)
        parts.push_back(0);
    return Desc(code, parts);
}

}  // namespace flat

// The text the writer gives for the datum; the writer's error in *err.
inline std::string XmlOf(TDR const& td, void const* datum, MgErr* err = nullptr) {
    std::string text;
    MgErr const e = XmlTextOf(td, datum, &text);
    if (err)
        *err = e;
    return text;
}

// Reads the text into the datum.
inline MgErr XmlRead(std::string const& text, TDR const& td, void* datum, uint32_t flags = 0) {
    XMLDataReader reader(text.data(), static_cast<uint32_t>(text.size()), 0x08208002, nullptr, flags);
    return reader.ReadData(td, datum);
}

// With the measurement-data classes, which name the measurement tags.
class XmlTest : public KeptHandlesTest {
protected:
    XmlTest() { EXPECT_EQ(InitMDTClasses(), mgNoErr); }
    ~XmlTest() override { DisposeMDTClasses(); }
};
