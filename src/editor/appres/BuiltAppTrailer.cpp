#include "editor/appres/BuiltAppTrailer.h"

#include "editor/appres/BoundFileReport.h"
#include "editor/appres/StartupAppSwitch.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/BuiltAppTrailer";

uint32_t gTrailerFlags = 0;

bool IsTopLevelApp() {
    ZBMGAppInterface* app = GetMGApp();
    return app && app->GetIsTopLevel();
}

}  // namespace

int32_t gBoundState = 0;

MgErr ReadAppFileTail(void* tail) {
    char path[1024] = {};
    FAppCStr(path, sizeof path);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << path << " is my appfiles name";
    PlatformFile* file = nullptr;
    if (PlatformFileOpen(path, PlatformFileMode::kRead, &file) != 0)
        return mgArgErr;
    size_t got = 0;
    if (PlatformFileSeek(file, -kAppTrailerSize, PlatformSeekFrom::kEnd) == 0)
        got = PlatformFileRead(file, tail, kAppTrailerSize);
    PlatformFileClose(file);
    return got == size_t(kAppTrailerSize) ? mgNoErr : mgArgErr;
}

MgErr ReadBuiltAppTrailer(AppMagicRec* rec) {
    if (IsStartupAppDisabled())
        return kStartupAppOffErr;
    uint8_t tail[kAppTrailerSize];
    if (MgErr err = ReadAppFileTail(tail))
        return err;
    return ParseAppTrailer(tail, sizeof tail, rec);
}

bool HasBoundResourceFile() {
    if (!IsTopLevelApp())
        return false;
    if (gBoundState == 0) {
        AppMagicRec rec{};
        MgErr const result = ReadBuiltAppTrailer(&rec);
        bool const bound = result == mgNoErr && (rec.flags & kAppTrailerBoundFile);
        gTrailerFlags = bound ? rec.flags : 0;
        gBoundState = bound ? 2 : 1;
        if (BoundAppOpenReport const report = gBoundAppOpenReport.load())
            report(result);
    }
    return gBoundState == 2;
}

bool BuiltAppForcesActive() {
    return HasBoundResourceFile() && (gTrailerFlags & kAppTrailerForcesActive);
}

extern "C" MgErr OpenBuiltAppBoundFile(Path_t** path, RsrcFile_t** refnum) {
    return ROpenFile(path, 1, refnum, nullptr, nullptr);
}
