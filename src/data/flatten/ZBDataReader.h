// The binary flattened-data reader: Booleans and descriptors in the form of
// the version word the data were written at, data through their
// descriptors' read operations, which take the version, the options and the
// converter from this reader. Errors stick as in the base reader.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The reader option that reads every array as one of variable size.
inline constexpr uint32_t kReadArraysVariable = 0x80;

class ZBDataReader : public TDDataReader {
public:
    // Neither the buffer, the context nor the converter is owned.
    ZBDataReader(InputBuf* buffer, uint32_t version, ZBContext* context, uint32_t flags,
                 Endianizer const& endianizer);
    ~ZBDataReader() override;

    // One byte unchanged above kLastWordBooleanVersion, else bit 15 of a word.
    uint8_t ReadBool() override;
    // The next descriptor in the form of the version; null on failure and,
    // with no error, when the stream lists no type. (The record-index read
    // of the saved form is TDDataReader's, which this hides.)
    TDR ReadTD();
    // count consecutive data of the type into data; the bytes consumed, 0
    // when the reader holds an error or the type is empty.
    int32_t ReadData(TDR const& td, void* data, int32_t count);

    // The error, cleared: for a reader that lends its input to this one.
    MgErr TakeError() {
        MgErr const err = GetError();
        m_error = mgNoErr;
        return err;
    }

    // Reads a part of the stream at another version; the reader's own
    // version comes back when it goes out of scope.
    class VersionOverride {
    public:
        VersionOverride(ZBDataReader& reader, uint32_t version);
        ~VersionOverride();
        VersionOverride(VersionOverride const&) = delete;
        VersionOverride& operator=(VersionOverride const&) = delete;

    private:
        ZBDataReader& m_reader;
        uint32_t m_saved;
    };

private:
    TDR ReadTypeList();
    TDR ReadOldFlatTD();
};
