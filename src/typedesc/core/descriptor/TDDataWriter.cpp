#include "typedesc/core/descriptor/TDDataWriter.h"

TDDataWriter::TDDataWriter(OutputBuf* buffer, uint32_t version, Endianizer const& endianizer, uint32_t flags)
    : BinDataWriter(buffer, endianizer), m_version(version), m_flags(flags) {}

MgErr TDDataWriter::RegisterTD(TDImpPtr const& td, int32_t* index) {
    if (!td)
        return mgArgErr;
    TDSavedImpPtr entry(td, m_written.Size());
    MgErr const err = m_written.Add(entry);
    if (index)
        *index = err ? -1 : entry.GetIndex();
    return err;
}

int32_t TDDataWriter::FindTDIndex(TDImp const* td) const {
    if (!td)
        return -1;
    TDSavedImpPtr const found = m_written.Find(*td);
    return found ? found.GetIndex() : -1;
}

uint32_t TDDataWriter::WriteTDIndex(int32_t value, bool wide) {
    if (!wide && value >= 0 && value <= 0x7FFF)
        return WriteI16(static_cast<int16_t>(value));
    // Two 16-bit fields, the high one first with its top bit set, as the
    // reader takes them in either byte order.
    auto const v = static_cast<uint32_t>(value);
    uint32_t const high = WriteU16(static_cast<uint16_t>((v >> 16) | 0x8000u));
    return high + WriteU16(static_cast<uint16_t>(v));
}
