// Arbitrary bytes as number text in radix 10 and 16: each conversion either
// raises UnableToConvert or gives a value whose text converts back to it. In
// any other radix every conversion raises UnableToConvert.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/VRQExceptions.h"
#include "platform/VRQOsDep.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    namespace osdep = ql::vrq::osdep;
    ql::vrq::WideString const text(reinterpret_cast<char const*>(data), size);
    for (int radix : {8, 10, 16}) {
        try {
            int32_t const v = osdep::StringToInt32(text, radix);
            Check(radix != 8);
            Check(osdep::StringToInt32(osdep::Int32ToString(v, radix), radix) == v);
        } catch (ql::vrq::exception::UnableToConvert const&) {
        }
        try {
            uint32_t const v = osdep::StringToUInt32(text, radix);
            Check(radix != 8);
            Check(osdep::StringToUInt32(osdep::UInt32ToString(v, radix), radix) == v);
        } catch (ql::vrq::exception::UnableToConvert const&) {
        }
    }
    return 0;
}
