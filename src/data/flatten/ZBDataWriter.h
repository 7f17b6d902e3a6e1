// The binary flattened-data writer: data and descriptors in the packed form
// of a version word, through a byte-order converter, into an output buffer.
// The form carries no self-description: a reader needs the same descriptor
// and version word. Errors stick as in the base writer.
#pragma once

#include <cstdint>

#include "data/flatten/FlattenVersion.h"
#include "manager/format/BinDataWriter.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DataSpace;

class ZBDataWriter : public BinDataWriter {
public:
    // Neither the buffer nor the converter is owned; a null buffer serves
    // FlatSize only.
    ZBDataWriter(OutputBuf* buffer, uint32_t version, uint32_t flags, Endianizer const& endianizer);
    ~ZBDataWriter() override;

    // One byte above kLastWordBooleanVersion, else 0x8000 or 0 as a word.
    uint32_t WriteBool(uint8_t v) override;

    uint32_t GetVersion() const { return m_version; }
    uint32_t GetFlags() const { return m_flags; }
    // The descriptor in the form of the version; the bytes written, 0 on
    // failure or when the writer already holds an error.
    virtual uint32_t WriteTD(TDR const& td);
    // count consecutive data of the type, DataSizeCore(0) bytes apart.
    virtual void WriteData(TDR const& td, void const* data, int32_t count);
    // The bytes WriteData writes for the datum; for a null datum the size
    // where it does not depend on the datum.
    virtual int32_t FlatSize(TDR const& td, void const* data);

    // Points the writer at another buffer (null: sizes only); the one it
    // wrote to before.
    OutputBuf* SwapBuffer(OutputBuf* buffer) {
        OutputBuf* const before = m_buffer;
        m_buffer = buffer;
        return before;
    }

    // Sets the error unless one is held.
    void SetError(MgErr err) {
        if (!m_error)
            m_error = err;
    }

    // Writes a part of the stream at another version; the writer's own
    // version comes back when it goes out of scope.
    class VersionOverride {
    public:
        VersionOverride(ZBDataWriter& writer, uint32_t version) : m_writer(writer), m_saved(writer.m_version) {
            m_writer.m_version = version;
        }
        ~VersionOverride() { m_writer.m_version = m_saved; }
        VersionOverride(VersionOverride const&) = delete;
        VersionOverride& operator=(VersionOverride const&) = delete;

    private:
        ZBDataWriter& m_writer;
        uint32_t m_saved;
    };

protected:
    bool IsOldBoolean() const { return m_version <= kLastWordBooleanVersion; }
    // The tags of count refnum data, 4 bytes apart: each object's name, then
    // for a by-reference-flatten kind the data the object manager saves,
    // given the data space and (withDatum) the datum's address.
    void WriteRefnumTags(TDR const& td, uint8_t const* data, int32_t count, DataSpace* dsp, bool withDatum);
    int32_t RefnumTagFlatSize(TDR const& td, void const* datum, DataSpace* dsp, bool withDatum);

private:
    void WriteCluster(TDR const& td, uint8_t const* data, int32_t count);
    void WriteArray(TDR const& td, void const* datum);
    void WriteSubArray(int32_t dims, TDR const& elt, uint8_t const* datum);
    void WriteSubArrayRegion(TDR const& elt, uint8_t const* at, int32_t const* pairs, int32_t k);
    int64_t SubArrayRegionSize(TDR const& elt, uint8_t const* at, int32_t const* pairs, int32_t k);
    void WritePackedBooleans(uint8_t const* elts, int32_t count, int32_t last, int32_t words);
    void WriteTimestamps(uint8_t const* data, int32_t count);
    void WriteRefnums(TDR const& td, uint8_t const* data, int32_t count);
    void WriteFlatTD(TDR const& td, uint32_t* written);
    int32_t ArrayFlatSize(TDR const& td, void const* datum);
    // Whether FlatSize gives every datum of the type the size it gives
    // none, without reading it or setting an error.
    bool SizeIgnoresDatum(TDR const& td) const;
    // Data that take no memory and flatten to nothing: however many there
    // are, none needs a visit.
    bool FlattensToNothing(TDR const& td);

    uint32_t m_version;
    uint32_t m_flags;
};

// The raw size of a cluster for a whole-block copy: its DataSizeCore(0)
// when it holds no handles, every element is a flat element type and the
// elements leave no padding; 0 otherwise.
int32_t ClusterRawSize(TDR const& cluster);
// Codes whose data may be copied as bytes when the converter does not swap.
bool IsFlatEltType(TDR const& td);
