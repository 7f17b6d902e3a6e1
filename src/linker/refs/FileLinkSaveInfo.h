// The saved records of the references to files: a VI's reference to a file
// (its linkage name and the file's date as last seen), and the file paths
// held by a VI, a heap object or an extension node, which are only read.
#pragma once

#include <cstdint>
#include <string>

#include "linker/records/LinkRefSaveInfo.h"
#include "manager/text/GenericList.h"

// Streams up to this version store the file-path offset records without the word.
inline constexpr uint32_t kLastWordlessFilePathVersion = 0x08002157;
// The modification date of a file not seen.
inline constexpr uint32_t kUnknownModDate = 0xFFFFFFFF;

// The basic record, the linkage name (int32 count and bytes), align 4, the
// modification date.
class BaseToFileSaveInfo : public BasicLinkSaveInfo {
public:
    explicit BaseToFileSaveInfo(uint32_t typeCode) : BasicLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    std::string m_linkageName;
    uint32_t m_modDate = kUnknownModDate;
};

// The word, the path, align 4.
class FileLinkSaveInfo : public BasicLinkSaveInfo {
public:
    explicit FileLinkSaveInfo(uint32_t typeCode) : BasicLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    uint32_t m_word = 0;

protected:
    // The word only above kLastWordlessFilePathVersion when withWord is false.
    MgErr FlattenFields(ZBDataWriter* writer, bool withWord) const;
    MgErr UnFlattenFields(ZBDataReader* reader, bool withWord);
};

// As the file record (without the word up to kLastWordlessFilePathVersion),
// then an int32 count and that many int32 offsets.
class OffsetFileLinkSaveInfo : public FileLinkSaveInfo {
public:
    explicit OffsetFileLinkSaveInfo(uint32_t typeCode) : FileLinkSaveInfo(typeCode) {}
    MgErr Flatten(ZBDataWriter* writer) const override;
    MgErr UnFlatten(ZBDataReader* reader) override;

    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);

    GenericList<int32_t> m_offsets;
};
