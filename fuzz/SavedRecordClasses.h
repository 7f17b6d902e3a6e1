// The saved-record classes and version words the saved-record target and
// its seeds share: input byte 0 picks the class, byte 1 the version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "linker/records/ExtFuncLinkSaveInfo.h"
#include "linker/records/HeapLinkSaveInfo.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/CItemSaveInfo.h"
#include "linker/refs/EIOSaveInfo.h"
#include "linker/refs/FileLinkSaveInfo.h"

// Puts record classes with unrelated readers and constructors behind one row type, so that a
// caller can pick a class by index and handle it as a LinkRefSaveInfo. The target reduces its two
// selector bytes modulo the table counts, so any byte pair names a valid row and version. Row
// order is therefore part of the input format: a reordered table makes saved inputs exercise other
// classes.
struct SavedRecordClass {
    char const* name;
    // Not a unique key: four rows share 0x484F5846 and two share 0x56495672, so only the row tells
    // which reader applies.
    uint32_t code;
    // The caller owns the returned record; the target expects null exactly when the error is set.
    LinkRefSaveInfo* (*read)(MgErr*, uint32_t, ZBDataReader*);
    std::unique_ptr<LinkRefSaveInfo> (*make)(uint32_t code);
};

// Gives every class's constructor the one signature that make can point to.
template <class Record>
std::unique_ptr<LinkRefSaveInfo> MakeSavedRecord(uint32_t code) {
    return std::make_unique<Record>(code);
}

inline constexpr SavedRecordClass kSavedRecordClasses[] = {
    {"basic", 0x56494C42, BasicLinkSaveInfo::Read, MakeSavedRecord<BasicLinkSaveInfo>},
    {"typed", 0x56495649, TypedLinkSaveInfo::Read, MakeSavedRecord<TypedLinkSaveInfo>},
    {"offset", 0x44534453, OffsetLinkSaveInfo::Read, MakeSavedRecord<OffsetLinkSaveInfo>},
    {"cin", 0x4453434E, DSToCINLinkSaveInfo::Read, MakeSavedRecord<DSToCINLinkSaveInfo>},
    {"static", 0x42535652, StaticLinkSaveInfo::Read, MakeSavedRecord<StaticLinkSaveInfo>},
    {"heap", 0x484F5846, HeapLinkSaveInfo::Read, MakeSavedRecord<HeapLinkSaveInfo>},
    {"heap-to-vi", 0x484F5846, HeapToVILinkSaveInfo::Read, MakeSavedRecord<HeapToVILinkSaveInfo>},
    {"aliased", 0x484F5846, AliasedLinkSaveInfo::Read, MakeSavedRecord<AliasedLinkSaveInfo>},
    {"extfunc", 0x44534546, ExtFuncLinkSaveInfo::Read, MakeSavedRecord<ExtFuncLinkSaveInfo>},
    {"citem", 0x56495672, BaseToCItemSaveInfo::Read, MakeSavedRecord<BaseToCItemSaveInfo>},
    {"heap-citem", 0x56495672, HeapToCItemSaveInfo::Read, MakeSavedRecord<HeapToCItemSaveInfo>},
    {"file", 0x5649466C, BaseToFileSaveInfo::Read, MakeSavedRecord<BaseToFileSaveInfo>},
    {"file-path", 0x56495846, FileLinkSaveInfo::Read, MakeSavedRecord<FileLinkSaveInfo>},
    {"offset-file-path", 0x484F5846, OffsetFileLinkSaveInfo::Read, MakeSavedRecord<OffsetFileLinkSaveInfo>},
    {"local-config", 0x45695672, EIOCItemSaveInfo::Read, MakeSavedRecord<EIOCItemSaveInfo>},
};
// Follows the table: with 15 rows, byte 17 picks row 2, "offset"; a sixteenth row would turn it to
// row 1.
inline constexpr size_t kSavedRecordClassCount = sizeof kSavedRecordClasses / sizeof kSavedRecordClasses[0];

// Each version word where a layout changes and the one beside it.
inline constexpr uint32_t kSavedRecordVersions[] = {
    0x06002037, 0x06002038, 0x07106002, 0x08001FFF, 0x08002000, 0x08002014, 0x08002113, 0x08002125,
    0x08002126, 0x08002133, 0x08002183, 0x08002184, 0x08006007, 0x08006008, 0x08102021, 0x08102022,
    0x08206014, 0x08206015, 0x08206021, 0x08206024, 0x08208002, 0x08002157, 0x08002158, 0x08006098,
    0x08006099,
};
// With 25 words, byte 30 picks index 5, 0x08002014.
inline constexpr size_t kSavedRecordVersionCount = sizeof kSavedRecordVersions / sizeof kSavedRecordVersions[0];
