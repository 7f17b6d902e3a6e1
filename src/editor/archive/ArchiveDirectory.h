// The directory of a VI-library archive ('ADir' id 0): a 24-byte header and
// the entries back to back, every field big-endian. The view checks each
// entry against both the header's count and the bytes really there.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

inline constexpr uint32_t kArchiveFileType = 0x5A424152;  // 'ZBAR'
inline constexpr uint32_t kArchiveCreator = 0x5A4D424C;   // 'ZMBL'
inline constexpr uint32_t kADirType = 0x41446972;         // 'ADir'
inline constexpr uint32_t kADirTag = 0x61646972;          // 'adir'
inline constexpr uint32_t kVIFileType = 0x5A42494E;       // 'ZBIN'
inline constexpr uint32_t kCtlFileType = 0x5A424343;      // 'ZBCC'
inline constexpr int32_t kADirVersion = 2;
inline constexpr uint32_t kADHeaderSize = 24;
inline constexpr uint32_t kADEntryFixedSize = 32;
inline constexpr uint32_t kADTopLevel = 0x10;
inline constexpr MgErr kArchiveTooNewErr = 1438;

// Field offsets of an entry (ADEntry).
enum : uint32_t {
    kADEntryId = 0,
    kADEntryType = 4,
    kADEntryVersion = 8,
    kADEntryFlags = 12,
    kADEntryModTime = 24,
    kADEntryCreateTime = 28,
    kADEntryName = 32,
};

// The length of an entry whose name has n bytes: (n + 36) rounded down to 4.
constexpr uint32_t ADEntryLength(uint32_t nameLength) {
    return (nameLength + 36) & ~3u;
}

// The directory's bytes as a sequence of entries. Entry pointers point into
// the data; they stay valid while the directory handle does.
class ADirView {
public:
    ADirView(uint8_t const* data, uint32_t size) : m_data(data), m_size(data ? size : 0) {}
    explicit ADirView(UHandle directory);

    bool HasHeader() const { return m_size >= kADHeaderSize; }
    int32_t Version() const;
    // The header's count, 0 when negative or without a header.
    int32_t DeclaredCount() const;
    uint8_t const* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

    // Calls visit(entry) for each whole entry in order until it returns true;
    // that entry, or null.
    template <class Visit>
    uint8_t const* Find(Visit visit) const {
        uint32_t offset = kADHeaderSize;
        for (int32_t i = 0, n = DeclaredCount(); i < n; ++i) {
            if (offset > m_size || m_size - offset < kADEntryFixedSize + 1)
                return nullptr;
            uint8_t const* entry = m_data + offset;
            uint32_t const nameLength = entry[kADEntryName];
            if (m_size - offset - kADEntryFixedSize - 1 < nameLength)
                return nullptr;
            if (visit(entry))
                return entry;
            offset += ADEntryLength(nameLength);
        }
        return nullptr;
    }
    // The number of whole entries Find visits.
    int32_t Count() const;

    uint8_t const* ForName(ConstPStr name) const;
    uint8_t const* ForId(int32_t id) const;

private:
    uint8_t const* m_data;
    uint32_t m_size;
};

uint32_t ADEntryWord(uint8_t const* entry, uint32_t offset);
inline ConstPStr ADEntryName(uint8_t const* entry) {
    return entry + kADEntryName;
}

// The archive's directory resource (left loaded), or the lookup's error.
MgErr ArchiveGetDirectory(RsrcFile_t* ref, UHandle* directory);
// The entry of the member id, or null.
uint8_t const* GetADEntryForId(RsrcFile_t* ref, int32_t id);

extern "C" {

// The entry of the name (case ignored) in the directory's data, or null
// when there is no directory or no such entry.
uint8_t const* GetADEntryForName(RsrcFile_t* ref, ConstPStr name);

}  // extern "C"
