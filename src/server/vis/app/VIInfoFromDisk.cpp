#include "server/vis/app/VIInfoFromDisk.h"

#include "context/target/ContextLink.h"
#include "linker/base/LoadState.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VIFileLocate.h"
#include "panel/load/VITypeResource.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/values/TypeSignature.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/AppMethods";

MgErr StoreText(void* out, void const* bytes, int32_t n) {
    return LStrHandleSetFromBuf(static_cast<LStrHandle*>(out), bytes, n);
}

MgErr ReadVersion(Path_t** path, void* out0, void* out2) {
    int32_t version = 0;
    LStrHandle text = nullptr;
    MgErr err = ReadVIFileVersion(path, &version, out2 ? &text : nullptr);
    if (!err && out0)
        *static_cast<int32_t*>(out0) = version;
    if (!err && out2)
        err = StoreText(out2, text ? (*text)->str : nullptr, text ? (*text)->cnt : 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

MgErr ReadTitle(Path_t** path, void* out) {
    unsigned char title[256] = {};
    if (MgErr err = ReadVIFileDescription(path, title, nullptr, nullptr, nullptr))
        return err;
    return StoreText(out, title + 1, title[0]);
}

MgErr ReadDescription(Path_t** path, void* out) {
    UHandle text = nullptr;
    MgErr err = ReadVIFileDescription(path, nullptr, &text, nullptr, nullptr);
    if (!err)
        err = StoreText(out, text ? *text : nullptr, text ? DSGetHandleSize(text) : 0);
    DSDisposeHandle(text);
    return err;
}

// The type signature of the VI's connector pane, as the editor context
// finds it: 1 for a file that is no VI or has no connector pane, and
// without the editor context.
MgErr ReadConPaneSignature(Path_t** path, bool oldForm, void* out) {
    if (!path || !gEditorZBContext)
        return mgArgErr;
    TDR type;
    GetVIConPaneTypeByPath(&type, gEditorZBContext, path, kFileTypeAnyVI, 0);
    return CalcTypeSignature(type, static_cast<uint32_t*>(out), oldForm ? 1 : 0);
}

}  // namespace

MgErr GetVIInfoFromDisk(Path_t** path, int32_t selector, void* out0, void* out2) {
    if (!out0 && !out2)
        return mgNoErr;
    UnattendedScope const unattended;
    switch (selector) {
        case 2041: return ReadVersion(path, out0, out2);
        case 2053: return out2 ? ReadTitle(path, out2) : mgNoErr;
        case 2054: return out2 ? ReadDescription(path, out2) : mgNoErr;
        case 2182: {
            if (!out2)
                return mgNoErr;
            int32_t revision = 0;
            MgErr const err = ReadVIFileRevision(path, &revision);
            if (!err)
                *static_cast<int32_t*>(out2) = revision;
            return err;
        }
        case 2107:
        case 2143: return out2 ? ReadConPaneSignature(path, selector == 2107, out2) : mgNoErr;
        case 2144:
            if (out2)
                *static_cast<uint8_t*>(out2) = 0;
            return kAppPropNotAvailableErr;
        default:
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                << "GetVIInfoFromDisk : Unexpected methSel = " << static_cast<long>(selector);
            return mgArgErr;
    }
}

MgErr GetVIFileIdentity(Path_t** path, int32_t selector, bool instance, void* out) {
    uint8_t signature[16] = {};
    uint8_t userCode[16] = {};
    if (MgErr err = ReadVISaveRecordBlocks(path, signature, userCode, instance ? 1 : 0))
        return err;
    if (!out)
        return mgNoErr;
    return StoreText(out, selector == 2183 ? userCode : signature, 16);
}
