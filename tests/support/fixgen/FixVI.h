// A VI file described by a builder and assembled with the engine's own
// writers: save record, connector pane, data-space type map, default data,
// compiled code and link information. The data-space layout comes from the
// engine's own type map, so that the code compiled against the layout
// header and the file agree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FixBytes.h"
#include "FixResFile.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

inline constexpr uint32_t kFixVersion = 0x08208002;
inline constexpr uint32_t kFixViFlagRunWhenOpened = 0x4000;

class ZBDataWriter;

// A saved link record, flattened in the stream of its block: the records'
// fields are aligned from the start of the block.
using FixLinkRecord = std::function<MgErr(ZBDataWriter& writer)>;

struct FixDatum {
    std::string name;  // the layout header names its offset <PREFIX>_<NAME>
    TDR td;
    int32_t initial = 0;  // the default of a 32-bit datum, or of the word at initialAt
    uint32_t flags = 0x1;  // saved with the default data
    int32_t initialAt = 0;
};

// What a VI's code block comes from: a compiled blob, a block laid out in
// the original target's format for another processor, or none.
enum class FixCodeKind { kBlob, kTargetFormat, kNone };

// A front-panel object wired to a connector terminal, its value the datum
// named.
struct FixDCO {
    int32_t terminal = 0;
    std::string datum;
};

struct FixVIDesc {
    std::string prefix;  // layout macros and header name ("Sum" -> SumLayout.h, SUM_...)
    int16_t viType = 2;
    uint32_t viFlags = 0;
    uint32_t viFlags2 = 0;
    int16_t priority = 1;
    int32_t execSystem = 1;
    uint32_t version = kFixVersion;  // the writers' version
    uint32_t stamp = 0;              // the save record's version word when it differs
    TDR conPane;  // empty: a function without terminals
    std::vector<FixDCO> dcos;  // what a caller through the parameter table reads and writes
    std::vector<FixDatum> data;
    std::string clones;       // the datum that holds the code's clump elements (FixElementBlock)
    int32_t cloneCount = 0;
    FixCodeKind code = FixCodeKind::kBlob;
    std::string blob;                  // blob name, for kBlob
    uint32_t foreignProcessor = 0;     // processor word, for kTargetFormat
    std::string viName;                // in the link information
    std::vector<FixLinkRecord> viLinks;  // records of 'LIvi'
    std::vector<FixLinkRecord> dsLinks;  // records of 'LIds'
    std::vector<FixResource> extra;    // further resources ('CLNM', 'VINS', 'vers' 4, ...)
    std::vector<uint32_t> omit;        // resource types left out
    bool corruptDefaults = false;      // 'DFDS' that does not expand
};

struct FixLayout {
    int32_t headerSize = 0;
    int32_t infoOffset = 0;
    int32_t dataSize = 0;
    std::vector<std::pair<std::string, int32_t>> offsets;  // per datum, in order
    std::vector<int32_t> entries;  // per datum, its entry of the type map
    int32_t paramIndex = -1;  // the parameter table's entry, for top-level VIs
    int32_t paramOffset = 0;
    int32_t paramTerminals = 0;
    int32_t dcoIndex = -1;  // the table of the DCO records
    int32_t dcoOffset = 0;
    std::vector<int32_t> dcoData;   // per DCO, the entry of its datum
    std::vector<int32_t> dcoBlock;  // and that entry's offset (the data block)
    int32_t Offset(std::string const& name) const;
};

// Room of the size and alignment that the code lays out itself.
TDR FixAlignedRoom(uint32_t size, uint16_t alignment);
// Room for count queue elements, as the data space's clump elements.
TDR FixElementBlock(int32_t count);
// Room for one pointer the code keeps.
TDR FixPointerRoom();

// The type map of the description: the header, the information record,
// then each datum, laid out by the engine; a top-level VI ends with the
// room of its parameter table; DCOs add their data and their table.
MgErr FixTypeMap(FixVIDesc const& desc, std::unique_ptr<DSTM>* map, FixLayout* layout);
// The C header the blob compiles against.
std::string FixLayoutHeader(FixVIDesc const& desc, FixLayout const& layout);

// The folder of the compiled blobs (NAME.bin, NAME.manifest); empty when
// none are built on this profile.
void FixSetBlobDir(std::string const& dir);
std::string const& FixBlobDir();
struct FixBlob {
    FixBytes image;
    int32_t initCodePtrs = 0, codeEntry = 0, resume = 0, retry = 0, codeEnd = 0;
};
// False when the blob is not there.
bool FixLoadBlob(std::string const& name, FixBlob* blob);

MgErr FixBuildVI(FixVIDesc const& desc, FixBytes* out);
// The VI's resources, for files that hold it whole (instance VIs, archives).
MgErr FixBuildVIInto(FixVIDesc const& desc, FixResFile& file);

// The link-information block of an object type with the records.
MgErr FixLinkInfo(uint32_t objType, std::string const& name, std::vector<FixLinkRecord> const& records,
                  FixBytes* out);
