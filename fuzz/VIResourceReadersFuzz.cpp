// Reads arbitrary bytes as the descriptive resources of a VI file: the first
// byte picks the resource the rest becomes, in a file that holds only it.
// Every reader answers a result of its own (0, a missing resource, a
// malformed one, one too short) and reads nothing past the bytes there.
#include <cstddef>
#include <cstdint>

#include "VIResourceFuzzSupport.h"
#include "panel/load/InstanceVIIndex.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VIResourceBytes.h"

namespace {

constexpr uint32_t kTypes[] = {FourCharCode("TITL"), FourCharCode("STRG"), FourCharCode("HLPT"),
                               FourCharCode("HLPP"), FourCharCode("HIST"), FourCharCode("ZBSR"),
                               FourCharCode("ZBIN"), FourCharCode("vers"), FourCharCode("VINS")};

bool Expected(MgErr err) {
    return err == mgNoErr || err == kNoResourceErr || err == kShortResourceErr || err == kMalformedResourceErr ||
           err == mFullErr;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    InitResourceManager();
    if (size < 1 || size > 1 << 16)
        return 0;
    uint32_t const type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    int32_t const id = type == FourCharCode("vers") ? 4 : 0;
    RsrcFile_t* const file = MemFileWithResource(type, id, data + 1, size - 1);

    unsigned char title[256] = {};
    UHandle description = nullptr;
    UHandle helpTag = nullptr;
    Path_t** helpPath = nullptr;
    MgErr err = ReadOpenVIFileDescription(file, title, &description, &helpTag, &helpPath);
    Check(Expected(err) || type == FourCharCode("HLPP"));
    if (type == FourCharCode("TITL") && !err)
        Check(title[0] + 1u <= size - 1);
    DSDisposeHandle(description);
    DSDisposeHandle(helpTag);
    FDestroyPath(&helpPath);

    int32_t revision = -1;
    err = ReadOpenVIFileRevision(file, &revision);
    Check(Expected(err));
    Check(err == mgNoErr || revision == 0);
    uint32_t version = 0;
    Check(Expected(ReadOpenVIFileVersion(file, nullptr, 0, &version)));
    uint8_t blocks[32] = {};
    Check(Expected(ReadOpenVISaveRecordBlocks(file, blocks, blocks + 16)));
    VersResource vers;
    err = ReadVersResource(file, 4, &vers);
    Check(Expected(err));
    if (!err)
        Check(size - 1 >= 7u + vers.text[0]);
    InstanceVIIndex index;
    err = ReadInstanceVIIndex(file, &index);
    Check(Expected(err));
    Check(RCloseFile(file) == mgNoErr);
    return 0;
}
