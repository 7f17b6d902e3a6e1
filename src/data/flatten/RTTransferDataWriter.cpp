/*
 * Adds one branch to the base writer: refnum tags go to the tag routines together with the data
 * space, and other types fall through to ZBDataWriter. Sizing and writing use the same test and
 * pass the same data space and true argument, which keeps the measured size in step with the bytes
 * written.
 */
#include "data/flatten/RTTransferDataWriter.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/RTTransferDataWriter";
constexpr TDTypeCode kRefnumCode = 0x70;

bool IsTag(TDR const& td) {
    return td.GetTypeCode() == kRefnumCode && td.IsRefnumTag();
}

}  // namespace

RTTransferDataWriter::RTTransferDataWriter(OutputBuf* buffer, uint32_t version, uint32_t flags, DataSpace* dsp,
                                           Endianizer const& endianizer)
    : ZBDataWriter(buffer, version, flags, endianizer), m_dsp(dsp) {}

RTTransferDataWriter::~RTTransferDataWriter() {
    if (m_error)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "RTTransferDataWriter finished with " << m_error << " error";
}

void RTTransferDataWriter::WriteData(TDR const& td, void const* data, int32_t count) {
    if (!data && td.GetTypeCode() != 0x00) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "invalid call to RTTransferDataWriter::WriteData";
        SetError(mgArgErr);
    }
    // Covers both the null datum just refused and an error left by an earlier call; once m_error
    // is set, later calls write nothing.
    if (m_error)
        return;
    if (IsTag(td))
        WriteRefnumTags(td, static_cast<uint8_t const*>(data), count, m_dsp, true);
    else
        ZBDataWriter::WriteData(td, data, count);
}

int32_t RTTransferDataWriter::FlatSize(TDR const& td, void const* data) {
    return IsTag(td) ? RefnumTagFlatSize(td, data, m_dsp, true) : ZBDataWriter::FlatSize(td, data);
}
