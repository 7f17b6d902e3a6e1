// Arbitrary text read as the XML data of one of a fixed set of types. The
// first byte picks the type (its low bits) and the reader's option that
// lets fixed arrays be resized (bit 7); the rest is the text. The text is
// read into a default datum, which stays a valid datum of the type: its
// text, written at the size counted for it, reads back (fixed arrays
// resized) and, read again, gives the same text, wherever the reader takes
// the writer's elements back at all. The text is also checked without a
// datum, through the node's entry point over a type map.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "DataFuzzSupport.h"
#include "XmlReaderFuzzTypes.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/core/FlatTDForms.h"
#include "data/xml/XmlDataReader.h"
#include "data/xml/XmlEntryPoints.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

constexpr int32_t kNodeResizeFlag = 0x400000;
constexpr auto kResize = static_cast<int32_t>(kXmlResizeFixedArrays);

std::string TextOf(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : std::string();
}

// The reader takes back what the writer writes, but for the elements of
// old-layout waveforms and of kinds the writer has no element for.
bool ReadsBack(std::string const& text) {
    return text.find("<OldWaveform>") == std::string::npos && text.find("<Default>") == std::string::npos;
}

// The text read back into a default datum and written again through the
// node's entry point.
MgErr Rewritten(DSTM const& map, LStrHandle text, LStrHandle* again) {
    TDR const td = DSTMEntryTD(&map, 0);
    DefaultDataBuffer back(td, 0);
    if (!back.GetData())
        return mFullErr;
    MgErr err = UnFlattenFromXMLTDR(text, td, back.GetData(), nullptr, kResize);
    if (!err)
        err = FlattenInZBXML(again, &map, 0, back.GetData(), 0);
    back.Release(1);
    return err;
}

// The datum's text reads back into a datum of the same text, once the
// first reading has made a not-a-path (written as the empty text) the
// empty path.
void CheckRoundTrip(DSTM const& map, void const* datum) {
    TDR const td = DSTMEntryTD(&map, 0);
    LStrHandle written = nullptr;
    Check(FlattenToXMLTDR(&written, td, datum, 0) == mgNoErr && written);
    Check((*written)->cnt == XMLFlatSize(td, datum, 0));
    if (ReadsBack(TextOf(written))) {
        LStrHandle once = nullptr;
        LStrHandle twice = nullptr;
        if (Rewritten(map, written, &once) != mFullErr) {
            Check(once != nullptr);
            Check(Rewritten(map, once, &twice) == mgNoErr && TextOf(twice) == TextOf(once));
        }
        DSDisposeHandle(reinterpret_cast<DSHandle>(once));
        DSDisposeHandle(reinterpret_cast<DSHandle>(twice));
    }
    DSDisposeHandle(reinterpret_cast<DSHandle>(written));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x100000)
        return 0;
    TDR const td = XmlReaderFuzzType(data[0] & 0x7F);
    if (td.IsEmpty())
        return 0;
    bool const resize = (data[0] & 0x80) != 0;
    auto const n = static_cast<uint32_t>(size - 1);
    LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHandle(4 + n));
    if (!text)
        return 0;
    zb::StoreNative<int32_t>(*text, static_cast<int32_t>(n));
    MoveBlock(data + 1, (*text)->str, n);
    DSTM map;
    DefaultDataBuffer datum(td, 0);
    if (map.AppendEntry(DSTMEntry(td, 0)) == mgNoErr && datum.GetData()) {
        UnFlattenFromXMLTDR(text, td, datum.GetData(), nullptr, resize ? kResize : 0);
        // What was read, or the default after a failure.
        CheckRoundTrip(map, datum.GetData());
        UnFlattenInZBXML(text, &map, 0, nullptr, nullptr, resize ? kNodeResizeFlag : 0);
    }
    if (datum.GetData())
        datum.Release(1);
    Check(UnFlattenFromXMLTDR(nullptr, td, nullptr, nullptr, 0) == 1102);
    DSDisposeHandle(reinterpret_cast<DSHandle>(text));
    return 0;
}
