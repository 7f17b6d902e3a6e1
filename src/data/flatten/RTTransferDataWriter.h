// The writer of running VI data for transfer to a development host: the
// form of ZBDataWriter, except that the data behind by-reference-flatten
// refnum tags are saved in the setting of the VI whose data space holds
// them.
#pragma once

#include "data/flatten/ZBDataWriter.h"

class RTTransferDataWriter : public ZBDataWriter {
public:
    // Neither the buffer, the data space (may be null) nor the converter is
    // owned.
    RTTransferDataWriter(OutputBuf* buffer, uint32_t version, uint32_t flags, DataSpace* dsp,
                         Endianizer const& endianizer);
    ~RTTransferDataWriter() override;

    // A null datum is refused for every type but void.
    void WriteData(TDR const& td, void const* data, int32_t count) override;
    int32_t FlatSize(TDR const& td, void const* data) override;
    virtual DataSpace* GetDsp() const { return m_dsp; }

private:
    DataSpace* m_dsp;
};
