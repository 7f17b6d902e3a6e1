/*
 * Converts between a FIFO element, held as packed records in one buffer, and waveform objects
 * reached through their function tables. Init must succeed first; until then both buffers are null
 * and the public conversions refuse. Each conversion opens the object's samples through the
 * descriptors, copies record by record and closes the access again. The array flag chooses between
 * one waveform and an array. Element buffer and descriptors are shared by both directions, so
 * calls on one translator must not overlap.
 */
#include "diagram/fifo/WaveformTranslator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr MgErr kWaveRefused = -2200;
constexpr MgErr kWaveNoMemory = mFullErr;
constexpr MgErr kWaveNoBuffer = -2207;
constexpr WDAccessModes kReadAccess = 1;
constexpr WDAccessModes kWriteAccess = 2;
constexpr WDType kWavesOwnType = 1;

// The object's table pointer is cast to the table type the caller expects; the object itself is
// not checked to be of that kind.
IWaveformVtbl const* WaveTable(ZBCOMDataRec* object) {
    return object ? static_cast<IWaveformVtbl const*>(object->vtbl) : nullptr;
}
IWavesVtbl const* WavesTable(ZBCOMDataRec* object) {
    return object ? static_cast<IWavesVtbl const*>(object->vtbl) : nullptr;
}

// Both arguments are evaluated before the choice, so an access is closed even when the copy before
// it failed, and the copy's error is the one kept.
MgErr FirstError(MgErr a, MgErr b) { return a ? a : b; }

}  // namespace

// Only records the dimensions; they are checked and the buffers allocated in Init.
NBWaveformTranslator::NBWaveformTranslator(unsigned int totalBytes, unsigned int capacity, unsigned int bytesPerSample,
                                           int arrayFlag)
    : m_capacity(capacity), m_bytesPerSample(bytesPerSample), m_totalBytes(totalBytes), m_arrayFlag(arrayFlag) {}

NBWaveformTranslator::~NBWaveformTranslator() { FreeBuffers(); }

void NBWaveformTranslator::FreeBuffers() {
    std::free(m_element);
    std::free(m_descriptors);
    m_element = nullptr;
    m_descriptors = nullptr;
}

bool NBWaveformTranslator::Init(int* err) {
    if (!err)
        return false;
    // Capacity is tested first because the next two tests divide by it. With 208 bytes and
    // capacity 2 a record is 104 bytes, which leaves 80 for samples after the 24-byte header.
    bool const sized = m_capacity > 0 && m_totalBytes % m_capacity == 0 &&
                       m_totalBytes / m_capacity > kWaveformRecordHeader && m_bytesPerSample > 0;
    if (!sized) {
        *err = -1;
        FreeBuffers();
        return false;
    }
    // A buffer from an earlier Init is kept, so calling again neither leaks nor moves it.
    if (!m_element)
        m_element = static_cast<uint8_t*>(std::malloc(m_totalBytes));
    // Zeroed, so that descriptors start with no rows and a null data pointer.
    if (!m_descriptors)
        m_descriptors = static_cast<WDBuffer_v2*>(std::calloc(m_capacity, sizeof(WDBuffer_v2)));
    if (!m_element || !m_descriptors) {
        FreeBuffers();
        return false;
    }
    m_recordSize = m_totalBytes / m_capacity;
    m_sampleBytes = m_recordSize - kWaveformRecordHeader;
    return true;
}

// The product is taken in 64 bits so that a large row count cannot wrap to a small size. With
// 8-byte samples and 80 sample bytes, 12 rows give 96 and are cut to 80; zero or negative rows
// give 0.
uint32_t NBWaveformTranslator::SampleBytesOf(WDBuffer_v2 const* d) const {
    uint64_t const bytes = d->rows > 0 ? static_cast<uint64_t>(d->rows) * m_bytesPerSample : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, m_sampleBytes));
}

// Null data is refused here even for zero rows, while DescriptorToRecord accepts it when there is
// nothing to copy.
MgErr NBWaveformTranslator::RecordToDescriptor(uint8_t const* record, WDBuffer_v2 const* d) const {
    if (!d || !record || !d->data)
        return kWaveNoBuffer;
    // The descriptor is const in the signature, yet its t0 and dt are outputs here; the samples go
    // to the memory that data points to.
    auto* out = const_cast<WDBuffer_v2*>(d);
    std::memcpy(&out->t0, record, sizeof out->t0);
    std::memcpy(&out->dt, record + 16, sizeof out->dt);
    // The samples the waveform holds, never past its memory.
    std::memcpy(d->data, record + kWaveformRecordHeader, SampleBytesOf(d));
    return mgNoErr;
}

MgErr NBWaveformTranslator::DescriptorToRecord(WDBuffer_v2 const* d, uint8_t* record) const {
    uint32_t const n = d ? SampleBytesOf(d) : 0;
    if (!d || !record || (n && !d->data))
        return kWaveNoBuffer;
    std::memcpy(record, &d->t0, sizeof d->t0);
    std::memcpy(record + 16, &d->dt, sizeof d->dt);
    uint8_t* const samples = record + kWaveformRecordHeader;
    if (n)
        std::memcpy(samples, d->data, n);
    // Clears the tail so that samples of an earlier transfer are not sent along: 3 rows of 8 bytes
    // fill 24 of 80 bytes and the other 56 become zero.
    std::memset(samples + n, 0, m_sampleBytes - n);
    return mgNoErr;
}

MgErr NBWaveformTranslator::ToWaveform(ZBCOMDataRec* object, uint32_t byteCount) {
    if (!m_element || !m_descriptors || !object || !object->vtbl)
        return kWaveRefused;
    return m_arrayFlag ? ToWaves(object, byteCount) : ToOneWaveform(object);
}

// On error *buffer is null but *byteCount may already be nonzero, so callers must go by the result
// and not by the count.
MgErr NBWaveformTranslator::FromWaveform(void** buffer, ZBCOMDataRec* object, uint32_t* byteCount) {
    uint32_t bytes = 0;
    MgErr err = kWaveRefused;
    if (m_element && m_descriptors && object && object->vtbl)
        err = m_arrayFlag ? FromWaves(object, &bytes) : FromOneWaveform(object, &bytes);
    if (byteCount)
        *byteCount = bytes;
    if (buffer)
        *buffer = err ? nullptr : m_element;
    return err;
}

// Takes the first record whatever the byte count was. The object is sized for the whole samples a
// record holds, 80 / 8 = 10, before its memory is opened for writing.
MgErr NBWaveformTranslator::ToOneWaveform(IWaveform* wave) {
    IWaveformVtbl const* t = WaveTable(wave);
    auto const samples = static_cast<int32_t>(m_sampleBytes / m_bytesPerSample);
    if (t->AllocateSamples(wave, samples) < 0)
        return kWaveNoMemory;
    // A failed access returns at once; from here on, each path goes through the one matching
    // unaccess.
    if (t->AccessSamples_v2(wave, kWriteAccess, m_descriptors) < 0)
        return kWaveRefused;
    MgErr const err = RecordToDescriptor(Record(0), m_descriptors);
    return FirstError(err, t->UnaccessSamples_v2(wave, m_descriptors) < 0 ? kWaveRefused : mgNoErr);
}

MgErr NBWaveformTranslator::ToWaves(IWaves* waves, uint32_t byteCount) {
    if (m_capacity == 0)
        return kWaveRefused;
    IWavesVtbl const* t = WavesTable(waves);
    // A library that claims more bytes than an element holds gets no more
    // waveforms than the descriptors hold.
    uint32_t const count = std::min(byteCount / m_recordSize, m_capacity);
    // Only whole records count: with 104-byte records, 250 bytes give 2 waveforms and the rest is
    // ignored.
    auto const n = static_cast<int32_t>(count);
    auto const samples = static_cast<int32_t>(m_sampleBytes / m_bytesPerSample);
    if (t->Allocate(waves, kWavesOwnType, n, samples) < 0)
        return kWaveNoMemory;
    if (t->AccessSamples_v2(waves, kWriteAccess, n, m_descriptors) < 0)
        return kWaveRefused;
    MgErr err = mgNoErr;
    for (uint32_t i = 0; i < count && !err; ++i)
        err = RecordToDescriptor(Record(i), &m_descriptors[i]);
    return FirstError(err, t->UnaccessSamples_v2(waves, n, m_descriptors) < 0 ? kWaveRefused : mgNoErr);
}

MgErr NBWaveformTranslator::FromOneWaveform(IWaveform* wave, uint32_t* byteCount) {
    IWaveformVtbl const* t = WaveTable(wave);
    if (t->AccessSamples_v2(wave, kReadAccess, m_descriptors) < 0)
        return kWaveRefused;
    // The full element is sent however few samples the waveform has, since the record's unused
    // part was zeroed.
    MgErr const err = DescriptorToRecord(m_descriptors, Record(0));
    *byteCount = m_totalBytes;
    return FirstError(err, t->UnaccessSamples_v2(wave, m_descriptors) < 0 ? kWaveRefused : mgNoErr);
}

MgErr NBWaveformTranslator::FromWaves(IWaves* waves, uint32_t* byteCount) {
    if (m_capacity == 0)
        return kWaveRefused;
    IWavesVtbl const* t = WavesTable(waves);
    int32_t count = 0;
    if (t->Count(waves, &count) < 0)
        return kWaveRefused;
    // Waveforms past the capacity are not sent.
    uint32_t const n = count > 0 ? std::min(static_cast<uint32_t>(count), m_capacity) : 0;
    if (t->AccessSamples_v2(waves, kReadAccess, static_cast<int32_t>(n), m_descriptors) < 0)
        return kWaveRefused;
    // With no waveforms nothing is copied and the byte count becomes 0; the first descriptor is
    // cleared so that the unaccess call sees no pointer left from an earlier transfer.
    if (n == 0) {
        WDBuffer_v2& first = m_descriptors[0];
        first.t0 = ZBATime128{};
        first.dt = 0;
        first.rows = 0;
        first.data = nullptr;
    }
    MgErr err = mgNoErr;
    uint32_t copied = 0;
    for (; copied < n && !err; ++copied)
        err = DescriptorToRecord(&m_descriptors[copied], Record(copied));
    // The loop's increment also runs after a failed copy. If index 1 fails, copied is 2 on leaving
    // and goes back to 1, the number of records completed.
    if (err)
        --copied;
    *byteCount = copied * m_recordSize;
    return FirstError(err, t->UnaccessSamples_v2(waves, static_cast<int32_t>(n), m_descriptors) < 0 ? kWaveRefused
                                                                                                       : mgNoErr);
}
