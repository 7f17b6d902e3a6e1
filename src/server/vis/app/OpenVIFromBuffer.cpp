#include "server/vis/app/OpenVIFromBuffer.h"

#include <cstring>

#include "context/app/AppRefCore.h"
#include "context/app/TargetRefRequests.h"
#include "context/app/VIImages.h"
#include "context/app/ZBContext.h"
#include "linker/base/LoadState.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "server/base/TcpAccessList.h"
#include "server/net/Connection.h"
#include "server/vis/app/AppRemoteAccess.h"
#include "vi/LinkIdentity.h"

namespace {

constexpr unsigned char kVIPathKey[] = "\x0f" "RTTarget.VIPath";
constexpr unsigned char kAppPathKey[] = "\x18" "RTTarget.ApplicationPath";

bool Allowed(ZBContext* context, PropMethOptions const& options, Connection const* conn) {
    if (options.IsLocalCaller())
        return true;
    if (!conn || !context)
        return false;
    ContextConfig const& config = context->Config();
    return ZBSTcpAccessAllowed(reinterpret_cast<TcpAccessList>(config.tcpAccessList), conn->ipAddr,
                               config.paranoid);
}

// A name that steps nowhere: not empty, no separator, not "." or "..".
bool PlainName(unsigned char const* name) {
    if (name[0] == 0 || std::memchr(name + 1, '/', name[0]))
        return false;
    return !(name[0] <= 2 && std::memcmp(name + 1, "..", name[0]) == 0);
}

bool PlainNames(Path_t** path) {
    int32_t const depth = FDepth(path);
    unsigned char name[256];
    for (int32_t i = 0; i < depth; ++i)
        if (FNthName(path, i, name) != mgNoErr || !PlainName(name))
            return false;
    return depth > 0;
}

struct OwnedPath {
    ~OwnedPath() { FDisposePath(p); }
    Path_t** p = nullptr;
};

// The path the VI is opened under into built (the caller's), or the given
// one: 1 when it is neither absolute nor one plain name.
MgErr TargetPath(Path_t** given, OwnedPath* built, Path_t*** out) {
    if (!given || !FIsAPath(given) || !PlainNames(given))
        return mgArgErr;
    if (FIsAbsPath(given)) {
        *out = given;
        return mgNoErr;
    }
    if (FDepth(given) != 1)
        return mgArgErr;
    unsigned char name[256];
    built->p = FEmptyPath(nullptr);
    if (!built->p)
        return mFullErr;
    MgErr err = FNthName(given, 0, name);
    if (!err)
        err = TargetVIFolder(built->p);
    if (!err)
        err = FAppendName(built->p, name);
    *out = built->p;
    return err;
}

}  // namespace

MgErr TargetVIFolder(Path_t** out) {
    if (CfgGetDefault(kCfgPath, kVIPathKey, &out) == mgNoErr && FIsAbsPath(out))
        return mgNoErr;
    if (CfgGetDefault(kCfgPath, kAppPathKey, &out) == mgNoErr && FIsAbsPath(out) && FDepth(out) > 1)
        return FDirName(out, out);
    return FAppPath(out);
}

MgErr OpenVIFromBuffer(AppRefCore* app, LStrHandle bytes, Path_t** path, int32_t loadState,
                       PropMethOptions const& options, Connection const* conn, uint32_t* viRef) {
    ZBContext* const context = app ? app->GetContext() : nullptr;
    if (!Allowed(context, options, conn))
        return kAppRemoteRefusedErr;
    if (!bytes || !*bytes || !context)
        return mgArgErr;
    int32_t const n = (*bytes)->cnt;
    int32_t const room = DSGetHandleSize(reinterpret_cast<UHandle>(bytes)) - static_cast<int32_t>(sizeof(int32_t));
    if (n <= 0 || n > room || n > kOpenVIBufferLimit)
        return mgArgErr;
    OwnedPath built;
    Path_t** target = nullptr;
    if (MgErr err = TargetPath(path, &built, &target))
        return err;
    unsigned char name[256];
    if (MgErr err = FNamePtr(target, name))
        return err;
    struct Image {
        ~Image() { DSDisposeHandle(h); }
        UHandle h;
    } const image{DSNewHandle(static_cast<uint32_t>(n))};
    if (!image.h)
        return mFullErr;
    std::memcpy(*image.h, (*bytes)->str, static_cast<std::size_t>(n));
    LinkIdentity const id(name, context, target, LinkIdentity::kArchiveUnknown);
    TempLoadState const held(id, loadState);
    return OpenVIFromImage(context, image.h, nullptr, target, viRef, nullptr);
}
