/*
 * Turns a datum into XML text and back. Writing takes two passes of the same writer: one with no
 * output to count the bytes, then one into a buffer of exactly that size, either a long string's
 * handle or a std::string. Reading runs through one lambda, into the caller's datum or, when that
 * is null, into a scratch default. The DSTM variants look up the descriptor by index and forward
 * to the TDR ones.
 */
#include "data/xml/XmlEntryPoints.h"

#include <cstring>

#include "data/core/DefaultData.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/core/FlatTDForms.h"
#include "data/core/LStrBytes.h"
#include "data/flatten/FlattenVersion.h"
#include "data/xml/XmlDataReader.h"
#include "data/xml/XmlDataWriter.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/data";
constexpr MgErr kNullXml = 1102;
constexpr int32_t kOldBooleanFlag = 0x400000;

}  // namespace

int32_t XMLFlatSize(TDR const& td, void const* datum, int32_t) {
    XMLDataWriter counter(nullptr, 0);
    counter.WriteData(td, datum);
    return static_cast<int32_t>(counter.GetPosition());
}

// A null datum writes the empty form the size counts, so both agree.
MgErr FlattenToXMLTDR(LStrHandle* var, TDR const& td, void const* datum, int32_t flags) {
    int32_t const n = XMLFlatSize(td, datum, flags);
    if (!var)
        return mgNoErr;
    auto* const h = reinterpret_cast<DSHandle*>(var);
    // The 4 extra bytes hold the string's length ahead of its text: 30 bytes of XML need a 34-byte
    // handle, with 30 at offset 0 and the text from offset 4. Sizing comes before the writer,
    // which keeps a raw pointer into the block.
    if (MgErr err = DSSetHandleSizeOrNewHandle(h, static_cast<uint32_t>(n) + 4))
        return err;
    int32_t written = 0;
    {
        XMLDataWriter writer(**h + 4, static_cast<uint32_t>(n));
        written = static_cast<int32_t>(writer.WriteData(td, datum));
    }
    std::memcpy(**h, &written, sizeof written);
    if (written != n) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "XML Sizing function doesn't match written amount";
        return mgArgErr;
    }
    return mgNoErr;
}

MgErr FlattenInZBXML(LStrHandle* var, DSTM const* map, int32_t index, void const* datum, int32_t flags) {
    return FlattenToXMLTDR(var, DSTMEntryTD(map, index), datum, flags);
}

MgErr XmlTextOf(TDR const& td, void const* datum, std::string* text) {
    int32_t const n = XMLFlatSize(td, datum, 0);
    text->assign(static_cast<size_t>(n), '\0');
    // A std::string's data() isn't null even at length 0, so this writer is in fixed-buffer mode
    // rather than counting.
    XMLDataWriter writer(text->data(), static_cast<uint32_t>(n));
    writer.WriteData(td, datum);
    return writer.GetError();
}

MgErr UnFlattenFromXMLTDR(LStrHandle str, TDR const& td, void* datum, ZBContext const* context, int32_t option) {
    if (!str)
        return kNullXml;
    LStrBytes const text = LStrBytesWithin(str);
    // A negative length is read as 0; cast directly, -1 would become 4294967295.
    uint32_t const length = text.length > 0 ? static_cast<uint32_t>(text.length) : 0;
    auto read = [&](void* into) {
        XMLDataReader reader((*str)->str, length, gZBVersion, context, static_cast<uint32_t>(option));
        return reader.ReadData(td, into);
    };
    if (datum) {
        MgErr const err = read(datum);
        // A failed read may have filled part of the datum, so its contents go before the default
        // is put in.
        if (err) {
            DeflateDataTDR(td, datum);
            InflateDefDataTDR(td, datum);
        }
        return err;
    }
    DefaultDataBuffer buffer(td, 0);
    if (!buffer.GetData())
        return 2;
    MgErr const err = read(buffer.GetData());
    buffer.Release(1);
    return err;
}

// The node's bit 22 is the reader's one option: resizing fixed arrays.
MgErr UnFlattenInZBXML(LStrHandle str, DSTM const* map, int32_t index, void* datum, ZBContext const* context,
                       int32_t flags) {
    int32_t const option = (flags & kOldBooleanFlag) ? static_cast<int32_t>(kXmlResizeFixedArrays) : 0;
    return UnFlattenFromXMLTDR(str, DSTMEntryTD(map, index), datum, context, option);
}
