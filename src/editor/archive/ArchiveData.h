// The data resource of an archive member in its three encodings: 'UCRF' (the
// bytes as they are), 'CPRF' (zero-suppressed packing) and 'ZCRF' (a
// compressed block). Each object holds the resource's handle and writes the
// expanded bytes into a sink.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

inline constexpr uint32_t kUncompDataType = 0x55435246;  // 'UCRF'
inline constexpr uint32_t kCompDataType = 0x43505246;    // 'CPRF'
inline constexpr uint32_t kZCompDataType = 0x5A435246;   // 'ZCRF'

inline constexpr uint32_t kUncompCopyPiece = 4096;
inline constexpr uint32_t kCompExpandChunk = 1048576;

class ArchiveData {
public:
    // Releases the resource's loaded data unless its attributes keep them (bit 2).
    virtual ~ArchiveData();
    // The expanded size as the resource states it.
    virtual int32_t GetSize() const = 0;
    virtual MgErr WriteToOutput(OutputBuf* out) const = 0;
    // 0 when GetSize can be trusted for an allocation: the stated size agrees
    // with the bytes there. 74 (or 13 for empty data) otherwise.
    virtual MgErr Check() const = 0;

    ArchiveData(ArchiveData const&) = delete;
    ArchiveData& operator=(ArchiveData const&) = delete;

protected:
    // Over the resource's handle, which stays the resource file's.
    explicit ArchiveData(UHandle resource) : m_handle(resource) {}
    uint8_t const* Bytes() const { return m_handle ? *m_handle : nullptr; }
    uint32_t Length() const;
    UHandle m_handle;
};
using ArchiveDataPtr = std::unique_ptr<ArchiveData>;

class UncompData final : public ArchiveData {
public:
    explicit UncompData(UHandle resource) : ArchiveData(resource) {}
    int32_t GetSize() const override;
    MgErr WriteToOutput(OutputBuf* out) const override;
    MgErr Check() const override { return mgNoErr; }
};

class CompData final : public ArchiveData {
public:
    explicit CompData(UHandle resource) : ArchiveData(resource) {}
    int32_t GetSize() const override;
    MgErr WriteToOutput(OutputBuf* out) const override;
    MgErr Check() const override;
};

class ZCompData final : public ArchiveData {
public:
    explicit ZCompData(UHandle resource) : ArchiveData(resource) {}
    int32_t GetSize() const override;
    MgErr WriteToOutput(OutputBuf* out) const override;
    MgErr Check() const override;
};

// Expands the compressed block into the sink: 13 for a missing or empty
// block, 74 for a corrupt one, 2 when memory runs out.
MgErr ZDecompressToOutputBuf(UHandle block, OutputBuf* out);

// The data object of the member id (resource types 'UCRF', 'CPRF', 'ZCRF' in
// that order), or of the resource name; the last lookup's error when none.
MgErr ArchiveGetEntryData(RsrcFile_t* ref, int32_t id, ArchiveDataPtr* data);
MgErr ArchiveGetNamedEntryData(RsrcFile_t* ref, ConstPStr name, ArchiveDataPtr* data);

// The data object of the resource type over its handle; null for another type.
ArchiveDataPtr MakeArchiveData(uint32_t type, UHandle resource);
