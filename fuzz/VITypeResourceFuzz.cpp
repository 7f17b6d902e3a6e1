// Reads arbitrary bytes as a type resource of a VI file. The first byte
// chooses: bit 0 a file of the older flat form (else of the saved type
// form); bits 1-3 the resource read ('CONP', 'CPC2', 'CPD2', 'FPTD' or one
// of no type), stored under its older name in an older file; bit 4 the
// look-up of the connector-pane type through the file, whose version comes
// from a save record or (bit 5) from the file's information resource, with
// the panel types (bit 6) and looking on past a polymorphic VI's (bit 7).
// The rest is the resource. A type comes back, or an error and none. A file
// looked up through is also written to disk and its connector-pane type read
// by path, as a VI's and as a control's, whose file type it lacks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSandbox.h"
#include "VIResourceFuzzSupport.h"
#include "linker/base/LinkBuckets.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/numeric/ByteOrder.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VIFileLocate.h"
#include "panel/load/VIResourceBytes.h"
#include "panel/load/VISaveRecord.h"
#include "panel/load/VITypeResource.h"

namespace {

constexpr uint32_t kZBINVersionOffset = 96;

struct Kind {
    uint32_t type;
    uint32_t oldType;
};

Kind const kKinds[] = {{kResTypeCONP, FourCharCode("CPTM")}, {kResTypeCPC2, FourCharCode("CPCT")},
                       {kResTypeCPD2, FourCharCode("CPDI")}, {kResTypeFPTD, kResTypeFPTD},
                       {FourCharCode("ICON"), FourCharCode("ICON")}};

// The resource that carries the file's version: a save record, or the
// file's information resource with the version at its place.
void AddVersion(RsrcFile_t* file, bool information, uint32_t version) {
    std::vector<uint8_t> bytes(information ? kZBINVersionOffset + 4 : kSaveRecordSize);
    SetALong(bytes.data() + (information ? kZBINVersionOffset : 0), static_cast<int32_t>(version));
    UHandle h = DSNewHandle(static_cast<int32_t>(bytes.size()));
    Check(h != nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    Check(RAdd(h, file, information ? kResTypeZBIN : kResTypeZBSR, kVIResId, nullptr) == mgNoErr);
}

// The same resources in a VI file on disk, whose connector-pane type is read by path.
void ReadByPath(uint32_t type, uint8_t const* bytes, size_t size, bool information, uint32_t version,
                bool withPanel) {
    static std::string const& root = MakeFuzzSandbox("zb-vitypefuzz", {"c/v"});
    (void)root;
    EnsureUserInterfaceThread();
    if (!gBuckets)
        Check(CreateLinkBuckets());
    static constexpr char kFile[] = "/c/v/Type.vi";
    Path_t** path = nullptr;
    Check(FTextToPath(kFile, sizeof kFile - 1, &path) == mgNoErr);
    RsrcFile_t* const file = DiskFileWithResource(path, kFileTypeVI, type, kVIResId, bytes, size);
    AddVersion(file, information, version);
    Check(RCloseFile(file) == mgNoErr);
    TDR vi;
    GetVIConPaneTypeByPath(&vi, nullptr, path, kFileTypeVI, withPanel);
    TDR control;
    GetControlConPaneTypeByPath(&control, nullptr, path, withPanel);
    Check(!control.GetTDImpPtr());
    FDestroyPath(&path);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (StartTypeDescTarget())
        return 0;
    InitResourceManager();
    if (size < 1 || size > 1 << 16)
        return 0;
    uint8_t const mode = data[0];
    bool const old = mode & 1;
    Kind const kind = kKinds[(mode >> 1 & 7) % std::size(kKinds)];
    uint32_t const version = old ? kLastFlatTypeResVersion : 0x08208002;
    RsrcFile_t* const file = MemFileWithResource(old ? kind.oldType : kind.type, kVIResId, data + 1, size - 1);
    TDImpPtr type;
    if (mode & 0x10) {
        AddVersion(file, mode & 0x20, version);
        bool const withPanel = mode & 0x40;
        ReadConPaneTypeFromFile(&type, file, nullptr, nullptr, kVIResId, withPanel, mode & 0x80);
        // Only the three connector-pane resources are looked for, the panel's with the panel types only.
        bool const looked = kind.type == kResTypeCONP || kind.type == kResTypeCPD2 ||
                            (kind.type == kResTypeCPC2 && withPanel);
        Check(looked || !type);
        ReadByPath(old ? kind.oldType : kind.type, data + 1, size - 1, mode & 0x20, version, withPanel);
    } else {
        MgErr const err = ReadTypeResource(&type, file, kind.type, kVIResId, nullptr, version);
        Check(err == mgNoErr ? static_cast<bool>(type) : !type);
    }
    Check(RCloseFile(file) == mgNoErr);
    return 0;
}
