// One FIFO element as waveform data and back. An element is capacity records
// end to end; a record is t0 (16 bytes), dt (8 bytes) and the sample bytes.
// The library reads into and writes from the translator's element buffer.
#pragma once

#include <cstdint>

#include "data/measure/WaveformCOM.h"
#include "manager/report/MgErr.h"

inline constexpr uint32_t kWaveformRecordHeader = 24;

class NBWaveformTranslator {
public:
    // arrayFlag: nonzero when an element holds an array of waveforms.
    NBWaveformTranslator(unsigned int totalBytes, unsigned int capacity, unsigned int bytesPerSample, int arrayFlag);
    virtual ~NBWaveformTranslator();
    NBWaveformTranslator(NBWaveformTranslator const&) = delete;
    NBWaveformTranslator& operator=(NBWaveformTranslator const&) = delete;

    // Allocates the buffers and sizes the records. False for a null err;
    // inconsistent dimensions set *err to -1; a failed allocation sets
    // nothing. Every failure frees both buffers.
    virtual bool Init(int* err);

    uint8_t* ElementBuffer() const { return m_element; }
    uint32_t TotalBytes() const { return m_totalBytes; }

    // The element read (byteCount bytes of it) into the waveform object.
    MgErr ToWaveform(ZBCOMDataRec* object, uint32_t byteCount);
    // The waveform object into the element; *buffer is the element buffer
    // and *byteCount the bytes to send.
    MgErr FromWaveform(void** buffer, ZBCOMDataRec* object, uint32_t* byteCount);

private:
    uint8_t* Record(uint32_t i) const { return m_element + static_cast<size_t>(i) * m_recordSize; }
    MgErr RecordToDescriptor(uint8_t const* record, WDBuffer_v2 const* d) const;
    MgErr DescriptorToRecord(WDBuffer_v2 const* d, uint8_t* record) const;
    // Sample bytes of a descriptor, limited to the record's.
    uint32_t SampleBytesOf(WDBuffer_v2 const* d) const;
    void FreeBuffers();

    MgErr ToOneWaveform(IWaveform* wave);
    MgErr ToWaves(IWaves* waves, uint32_t byteCount);
    MgErr FromOneWaveform(IWaveform* wave, uint32_t* byteCount);
    MgErr FromWaves(IWaves* waves, uint32_t* byteCount);

    WDBuffer_v2* m_descriptors = nullptr;
    uint8_t* m_element = nullptr;
    uint32_t m_capacity;
    uint32_t m_sampleBytes = 0;
    uint32_t m_recordSize = 0;
    uint32_t m_bytesPerSample;
    uint32_t m_totalBytes;
    int m_arrayFlag;
};
