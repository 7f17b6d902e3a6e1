// Datalog files: a header ("DTLG", version, record count, index root), the
// record type flattened, then records of that type. Records of a type of
// fixed flattened size lie one after another; those of variable size are
// reached through an index tree of 512-byte nodes (DatalogIndex.h). All
// integers are big-endian. Everything read from the file is checked
// against the file's size before it is followed or allocated.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/path/PathManager.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/dstm/DSTM.h"

class ZBContext;

inline constexpr uint32_t kDatalogMagic = 0x44544C47;  // "DTLG"
// The format this engine writes.
inline constexpr uint32_t kDatalogVersion = 0x08008000;
inline constexpr int32_t kDatalogHeaderSize = 16;

inline constexpr MgErr kDatalogNotDatalogErr = 71;
inline constexpr MgErr kDatalogTooNewErr = 1125;
inline constexpr MgErr kDatalogTooOldErr = 1126;
// The open answer for a datalog of an older format opened for writing.
inline constexpr MgErr kDatalogMustConvert = -1;

struct DatalogHeader {
    uint32_t magic = kDatalogMagic;
    uint32_t version = kDatalogVersion;
    int32_t count = 0;
    uint32_t root = 0;
};

// The stored values 2 and 3 of the oldest files as the versions they stand for.
uint32_t DatalogVersionOf(uint32_t stored);

// The 16 header bytes at offset 0: 71 without the magic, 1126 below
// version 2, 1125 above the engine's; *older (when given) for a version
// below kDatalogVersion.
MgErr DatalogReadHeader(File fd, DatalogHeader* header, bool* older);
MgErr DatalogWriteHeader(File fd, DatalogHeader const& header);

// An open datalog as its header and record type give it.
struct Datalog {
    File fd = nullptr;
    DatalogHeader header;
    TDR type;
    uint32_t version = 0;        // the mapped version
    uint32_t recordVersion = 0;  // the form the records are read in
    int64_t dataStart = 0;       // after the record type
    int64_t fileSize = 0;
    int32_t recordSize = -1;  // fixed-size records; -1 for variable ones
    ZBContext* context = nullptr;

    bool Variable() const { return recordSize < 0; }
};

// The header and the record type of the file; form4x reads the records in
// the 4.x form whatever the version. A record type that does not read, or
// a fixed one without bytes, gives 71.
MgErr DatalogLoad(File fd, ZBContext* context, bool form4x, Datalog* out);

// Writes the header of an empty datalog and the record type after it.
MgErr DatalogCreate(File fd, TDR const& type);

// Checks the open file against the expected record type and puts the file
// position back: 0 when it matches, 71 when not (for a null expected type,
// 71 for a datalog and 0 for anything else); the header's file errors and
// 1125, 1126. *version receives the file's version when it is a datalog.
MgErr DatalogCheckType(File fd, TDR const& expected, ZBContext* context, uint32_t* version, bool* older);

// The record comparison of the writes: the types match but for the
// differences of typedefs and variants.
bool DatalogSameType(TDR const& recordType, TDR const& other);

// The flattened size of a datum at the version (null: the size the type
// has whatever its datum).
int32_t DatalogFlatSize(TDR const& td, void const* data, uint32_t version);

extern "C" {

// True when the file at the path opens read-only and is a datalog of the
// type at the index of the map.
Bool32 FPIsDatalogOfType(Path_t** path, DSTM const* typeMap, int32_t typeIndex);

}  // extern "C"
