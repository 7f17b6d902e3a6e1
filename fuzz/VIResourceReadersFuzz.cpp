// Reads arbitrary bytes as the descriptive resources of a VI file: the first
// byte picks the resource the rest becomes, in a file that holds only it;
// with its bit 7 the file is also written to disk and read again through the
// readers that open it by path. Every reader answers a result of its own (0,
// a missing resource, a malformed one, one too short) and reads nothing past
// the bytes there.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSandbox.h"
#include "VIResourceFuzzSupport.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "panel/load/InstanceVIIndex.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VIResourceBytes.h"
#include "vi/InstanceVINames.h"

namespace {

constexpr uint32_t kTypes[] = {FourCharCode("TITL"), FourCharCode("STRG"), FourCharCode("HLPT"),
                               FourCharCode("HLPP"), FourCharCode("HIST"), FourCharCode("ZBSR"),
                               FourCharCode("ZBIN"), FourCharCode("vers"), FourCharCode("VINS")};

bool Expected(MgErr err) {
    return err == mgNoErr || err == kNoResourceErr || err == kShortResourceErr || err == kMalformedResourceErr ||
           err == mFullErr;
}

constexpr char kFile[] = "/c/v/Info.vi";

Path_t** NewPath(char const* text) {
    Path_t** path = nullptr;
    Check(FTextToPath(text, static_cast<int32_t>(std::strlen(text)), &path) == mgNoErr);
    return path;
}

// The file of the one resource on disk, read through the readers that open it by path.
void ReadFromDisk(uint32_t type, int32_t id, uint8_t const* bytes, size_t size) {
    static std::string const& root = MakeFuzzSandbox("zb-vireaders", {"c/v"});
    (void)root;
    Path_t** path = NewPath(kFile);
    Check(RCloseFile(DiskFileWithResource(path, FourCharCode("ZBIN"), type, id, bytes, size)) == mgNoErr);

    unsigned char title[256] = {};
    UHandle description = nullptr;
    UHandle helpTag = nullptr;
    Path_t** helpPath = nullptr;
    MgErr err = ReadVIFileDescription(path, title, &description, &helpTag, &helpPath);
    Check(Expected(err) || type == FourCharCode("HLPP"));
    DSDisposeHandle(description);
    DSDisposeHandle(helpTag);
    FDestroyPath(&helpPath);
    int32_t version = 0;
    LStrHandle text = nullptr;
    Check(Expected(ReadVIFileVersion(path, &version, &text)) || text == nullptr);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    int32_t revision = -1;
    err = ReadVIFileRevision(path, &revision);
    Check(Expected(err));
    Check(err == mgNoErr || revision == 0);
    uint8_t blocks[32] = {};
    Check(Expected(ReadVISaveRecordBlocks(path, blocks, blocks + 16, 0)));
    FDestroyPath(&path);
    // An instance of the file: a name that is none, and the first instance, whose file the owner lacks.
    unsigned char name[256] = {};
    MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x07Info.vi"), 1, name);
    std::string const instance = std::string(kFile) + "/" + std::string(name + 1, name + 1 + name[0]);
    for (char const* member : {"/c/v/Info.vi/Plain.vi", instance.c_str()}) {
        path = NewPath(member);
        err = ReadVISaveRecordBlocks(path, blocks, blocks + 16, 1);
        Check(Expected(err) || err == mgArgErr);
        FDestroyPath(&path);
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    InitResourceManager();
    if (size < 1 || size > 1 << 16)
        return 0;
    uint32_t const type = kTypes[(data[0] & 0x7F) % (sizeof kTypes / sizeof kTypes[0])];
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
    if (data[0] & 0x80)
        ReadFromDisk(type, id, data + 1, size - 1);
    return 0;
}
