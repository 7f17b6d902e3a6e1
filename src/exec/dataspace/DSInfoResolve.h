// The resolution of a data space's information record: its type-map
// indices become data offsets, and every table, list, record and element
// that the Init procedure is to write or the engine is to read is checked to
// lie inside the block (past the header, aligned for its records). The
// record and the counts come from VI files, so nothing is trusted.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;

// A counted table: its count and its offset from the header (0 for none).
struct ResolvedTable {
    int32_t count = 0;
    int32_t offset = 0;
};

struct ResolvedDSInfo {
    ResolvedTable tableA, tableB, tableD, byteTable, dcos, clones;
    // Each DCO's datum offset, by index.
    std::vector<int32_t> datumOffsets;
    // The parameter table: built with that many terminals at that offset
    // unless the VI's connector pane does not fit the table.
    bool paramTable = false;
    int32_t paramOffset = 0;
    int32_t paramTerminals = 0;
    bool paramMismatch = false;
    int32_t tableEOffset = 0;
    int32_t listOffset[6] = {};
    int32_t callOffset = 0;
    int32_t dataOffset172 = 0;
};

// 0 with everything resolved, else 42 with nothing written.
MgErr ResolveDSInfo(DataSpace* ds, ResolvedDSInfo* out);
