// Arbitrary text read as the XML data of one of a fixed set of types. The
// first byte picks the type (its low bits) and the reader's option that
// lets fixed arrays be resized (bit 7); the rest is the text. The text is
// read into a default datum, which stays a valid datum of the type, and
// checked without one.
#include <cstddef>
#include <cstdint>

#include "DataFuzzSupport.h"
#include "data/core/CompareData.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/xml/XmlEntryPoints.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/TDFlatForm.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x100000)
        return 0;
    TDR const td = XmlFuzzType(data[0] & 0x7F);
    if (td.IsEmpty())
        return 0;
    int32_t const option = (data[0] & 0x80) ? 0x80 : 0;
    auto const n = static_cast<uint32_t>(size - 1);
    LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHandle(4 + n));
    if (!text)
        return 0;
    zb::StoreNative<int32_t>(*text, static_cast<int32_t>(n));
    MoveBlock(data + 1, (*text)->str, n);
    DefaultDataBuffer datum(td, 0);
    if (datum.GetData()) {
        UnFlattenFromXMLTDR(text, td, datum.GetData(), nullptr, option);
        // What was read, or the default after a failure, writes as a whole.
        std::string written;
        Check(XmlTextOf(td, datum.GetData(), &written) == mgNoErr);
        Check(static_cast<int32_t>(written.size()) == XMLFlatSize(td, datum.GetData(), 0));
        datum.Release(1);
    }
    UnFlattenFromXMLTDR(text, td, nullptr, nullptr, option);
    DSDisposeHandle(reinterpret_cast<DSHandle>(text));
    return 0;
}
