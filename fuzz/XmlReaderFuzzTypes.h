// The types the XML reader's target reads into: the XML targets' shared set
// under the same selectors, then the kinds only the reader takes, in the
// descriptor notation: every integer and floating kind, paths, enums of each
// width, refnums of each identity the reader checks, measurement data of
// the current and of the old layout, and kinds it refuses.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "DataFuzzSupport.h"
#include "typedesc/builtin/TDNotationBuilder.h"
#include "typedesc/builtin/TDNotationReader.h"

namespace xmlfuzz {

inline constexpr std::string_view kReaderNotations[] = {
    "Int8",
    "UInt8",
    "UInt16",
    "UInt32",
    "Int64",
    "UInt64",
    "Float32",
    "FloatExt",
    "Complex64",
    "Complex128",
    "ComplexExt",
    "Path",
    "UInt8 enum {\"a\", \"b\"}",
    "UInt32 enum {\"x<y\", \"a&b\", \"z\"}",
    "Refnum 8 class 1",
    "Refnum 8 class 2",
    "Refnum 8 class 3",
    "Refnum 20 kind \"\" class \"Generic Thing\"",
    "Refnum 7 interface null",
    "Refnum 24 assembly corelib class \"System.Object\"",
    "Refnum 5",
    "Timestamp",
    "Waveform of Float64",
    "OldWaveform of Float64",
    "DigitalWaveform",
    "Dynamic",
    "Cluster {Path \"file\", Refnum 8 class 2, UInt8 enum {\"on\", \"off\"}}",
    "Array(1) of Timestamp",
    "Pict",
    "CStr",
    "Block(8)",
    "Function {}",
    "Refnum 21 kind \"DIDOZ\" class \"Channel\"",
};

// The number of selectable types.
inline std::size_t ReaderTypeCount() {
    return Types().size() + std::size(kReaderNotations);
}

}  // namespace xmlfuzz

// Type selector % the count; empty when it does not build.
inline TDR XmlReaderFuzzType(uint32_t selector) {
    std::size_t const i = selector % xmlfuzz::ReaderTypeCount();
    if (i < xmlfuzz::Types().size())
        return XmlFuzzType(static_cast<uint32_t>(i));
    TDNotationNode node;
    TDNotationError error;
    TDR td;
    if (!ReadTDNotationType(xmlfuzz::kReaderNotations[i - xmlfuzz::Types().size()], &node, &error))
        return TDR();
    TDNotationBuilder builder([](int32_t, TDR*) { return false; });
    return builder.Build(node, &td, &error) ? td : TDR();
}
