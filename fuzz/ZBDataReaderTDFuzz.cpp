// Reads arbitrary bytes as one flattened descriptor. The first byte's bit 0
// picks the form (the type list of the current version, or the old flat
// form), bit 1 the little-endian converter; with bit 2 a datum of the
// descriptor read follows it, read when the rest of the input can hold it
// and its memory stays in proportion to those bytes.
#include <vector>

#include "ZBDataReaderFuzzSupport.h"
#include "data/core/DefaultData.h"
#include "data/flatten/DefaultDataRoom.h"
#include "data/flatten/ZBDataWriter.h"

namespace {

// A datum's memory per byte of input left, and beyond, as variants allow.
constexpr uint64_t kRoomPerByte = 16;
constexpr uint64_t kRoomSlack = 1 << 16;

void ReadDatum(ZBDataReader& reader, TDR const& td, size_t size) {
    int32_t const bytes = td.DataSizeCore(0);
    int64_t const left = static_cast<int64_t>(size) - reader.GetBuffer()->GetBytesRead();
    ZBDataWriter sizer(nullptr, reader.GetVersion(), 0, reader.GetEndianizer());
    int64_t const least = sizer.FlatSize(td, nullptr);
    if (bytes <= 0 || least < 0 || least > left ||
        !DataRoomFitsInput(td.GetTDImpPtr().get(), left, left, kRoomPerByte, kRoomSlack))
        return;
    std::vector<uint8_t> datum(static_cast<size_t>(bytes), 0);
    if (InflateDefDataTDR(td, datum.data()) == mgNoErr) {
        int32_t const consumed = reader.ReadData(td, datum.data(), 1);
        Check(consumed >= 0 && consumed <= left);
    }
    DeflateDataTDR(td, datum.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataReaderTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    uint32_t const version = (data[0] & 1) ? 0x07108000 : 0x08208002;
    Endianizer const& order = (data[0] & 2) ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
    FuzzReader reader(data + 1, size - 1, version, order);
    TDR const td = reader->ReadTD();
    // A descriptor comes only without an error, and once in error the
    // reader reads nothing more.
    Check(td.IsEmpty() || reader->GetError() == mgNoErr);
    if (reader->GetError()) {
        int32_t none = 0;
        Check(reader->ReadTD().IsEmpty() && reader->ReadData(TDRInt32(), &none, 1) == 0 && none == 0);
    } else if ((data[0] & 4) && !td.IsEmpty())
        ReadDatum(*reader, td, size - 1);
    return 0;
}
