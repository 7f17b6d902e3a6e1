#include "context/target/TargetRegistry.h"

#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/target/ZBTarget.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"

ZBTargetDirChain* gRunTimeDirChain = nullptr;

namespace {

// The targets whose Init took the run-time chain and whose UnInit has not
// given it back.
int32_t s_runTimeDirChainUsers = 0;

ZBTargetDirChain* NewRunTimeDirChain() {
    // An error leaves the folder empty: the chain then names no folder that exists.
    AutoPath libDir(FEmptyPath(nullptr));
    auto const shellLibDir = GetShellServices().libDir;
    if (libDir.Get() && shellLibDir)
        shellLibDir(libDir.Get());
    else if (libDir.Get())
        FAppPath(libDir.Get());
    return MakeRunTimeDirChain(libDir.Get(), libDir.Get());
}

}  // namespace

MgErr RegisterZBTarget(LStr const* const*, Path_t**, Path_t**, Path_t**, DeviceClass) {
    return mgNoErr;
}

MgErr RegisterNewTarget(ZBTarget*) {
    return mgNoErr;
}

ZBTargetDirChain* GetTargetClassDirChain(LStr const* const*) {
    if (!gRunTimeDirChain)
        gRunTimeDirChain = NewRunTimeDirChain();
    ++s_runTimeDirChainUsers;
    return gRunTimeDirChain;
}

MgErr UnRegisterTarget(ZBTarget* target) {
    if (!target || !gRunTimeDirChain || target->TargetDirChain() != gRunTimeDirChain)
        return mgNoErr;
    if (--s_runTimeDirChainUsers == 0) {
        DestroyDirChain(gRunTimeDirChain);
        gRunTimeDirChain = nullptr;
    }
    return mgNoErr;
}
