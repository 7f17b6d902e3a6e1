/*
 * Supplies the XML format's fixed names: refnum kind texts, start and end tags, and the tag for a
 * type code. The two tag arrays grow from one macro list, so an index found in one is valid for
 * the other.
 */
#include "data/xml/XmlDataNames.h"

// A negative kind gives "Unknown" as well.
char const* RefKindText(int32_t kind) {
    return kind >= 0 && kind <= kXmlLastNamedRefKind ? gRefKinds[kind] : "Unknown";
}

// A name added here needs kXmlStartTagCount raised too: too many names do not compile, and too few
// leave null entries at the end.
#define ZB_XML_TAGS(X)                                                                                         \
    X(I8) X(I16) X(I32) X(I64) X(U8) X(U16) X(U32) X(U64) X(SGL) X(DBL) X(EXT) X(Boolean) X(String) X(Path)  \
    X(Cluster) X(Array) X(EB) X(EW) X(EL) X(ZbVariant) X(Refnum) X(CSG) X(CDB) X(CXT) X(DAQChannel) X(WDT)   \
    X(DynamicData) X(Timestamp) X(DigitalData) X(DigitalWaveform) X(DBLWaveform) X(I16Waveform)              \
    X(SGLWaveform) X(EXTWaveform) X(I8Waveform) X(I32Waveform) X(U8Waveform) X(U16Waveform) X(U32Waveform)   \
    X(CSGWaveform) X(CDBWaveform) X(CXTWaveform) X(I64Waveform) X(U64Waveform) X(UserClass)

#define ZB_START_TAG(name) #name,
// For I8 the pair is "I8" and "</I8>"; the start name has no brackets.
#define ZB_END_TAG(name) "</" #name ">",
char const* const gXmlStartTags[kXmlStartTagCount] = {ZB_XML_TAGS(ZB_START_TAG)};
char const* const gXmlEndTags[kXmlStartTagCount] = {ZB_XML_TAGS(ZB_END_TAG)};
#undef ZB_START_TAG
#undef ZB_END_TAG
#undef ZB_XML_TAGS

char const* XmlTagOfCode(uint8_t code) {
    // Code 0x1A becomes 0x0A and so "DBL". Codes 0x15 to 0x17 stay apart, as they have tags of
    // their own.
    uint8_t const plain = code >= 0x19 && code <= 0x1E ? static_cast<uint8_t>(code - 0x10) : code;
    switch (plain) {
    case 0x01: return "I8";
    case 0x05: return "U8";
    case 0x15: return "EB";
    case 0x02: return "I16";
    case 0x06: return "U16";
    case 0x16: return "EW";
    case 0x03: return "I32";
    case 0x07: return "U32";
    case 0x17: return "EL";
    case 0x04: return "I64";
    case 0x08: return "U64";
    case 0x09: return "SGL";
    case 0x0A: return "DBL";
    case 0x0B: return "EXT";
    case 0x0C: return "CSG";
    case 0x0D: return "CDB";
    case 0x0E: return "CXT";
    case 0x21: return "Boolean";
    case 0x30: case 0x33: return "String";
    case 0x37: return "DAQChannel";
    case 0x32: return "Path";
    case 0x40: return "Array";
    case 0x50: return "Cluster";
    case 0x54: return nullptr;
    case 0x70: return "Refnum";
    case 0x53: return "ZbVariant";
    default: return "Default";
    }
}
