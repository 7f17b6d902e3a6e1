/*
 * Runs the launch step once per process: it opens the application bound to the program, or else
 * the startup VIs and those chosen from archives, and then prints the welcome banner. Services are
 * reached through optional pointers in MainEventServices, so each is tested before its call.
 * Launch flags start from the configuration and gain bits on the way.
 */
#include "editor/documents/LaunchAction.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "editor/base/AppInfo.h"
#include "editor/base/MainEventServices.h"
#include "editor/documents/OpenDocument.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kBannerList = 7001;
constexpr char kNoResourceBanner[] = "Welcome to Zembrol Real-Time %s (no resource file)";
// A Pascal string: 0x20 is its length, 32. The literal is split after the length because a
// following hex digit, like the 'D' of the next key, would join the escape.
constexpr unsigned char kPurgeWhenDoneKey[] = "\x20" "RTTarget.PurgeStartupAppWhenDone";
constexpr unsigned char kDebugWaitKey[] = "\x17" "DebugServerWaitOnLaunch";

// Formats into the banner: at most 256 characters.
void FormatBanner(char (&banner)[257], unsigned char const* format, int32_t length, ...) {
    va_list args;
    va_start(args, length);
    int32_t const n = SPrintfv(reinterpret_cast<unsigned char*>(banner), 256, format, length, args);
    va_end(args);
    // With n at 256 the terminator takes the last of the 257 bytes; a negative n gives an empty
    // banner.
    banner[n < 0 ? 0 : n] = 0;
}

void LaunchBuiltApp(int32_t flags) {
    MainEventServices const& s = GetMainEventServices();
    // Read once before opening, so the attach step below uses the same answer.
    bool const active = gMyComputerZBContext && gMyComputerZBContext->IsActive();
    if (active && CfgGetBool(kDebugWaitKey, false))
        flags |= kLaunchDebugWait;
    Path_t** none = nullptr;
    OpenArchiveDocument(&none, flags | kLaunchBuiltApp, gMyComputerZBContext);
    if (s.reportStartupMissingDependencies)
        s.reportStartupMissingDependencies();
    if (active && s.rdAttachLaunchedVIs)
        s.rdAttachLaunchedVIs(gMyComputerZBContext);
    if (s.rtEmbLaunchDone)
        s.rtEmbLaunchDone();
}

void RunLaunchAction() {
    MainEventServices const& s = GetMainEventServices();
    int32_t const flags = CfgGetBool(kPurgeWhenDoneKey, false) ? kLaunchPurgeWhenDone : kLaunchDefault;
    if (s.rtPrepareProcessPaths)
        s.rtPrepareProcessPaths();
    // An uninstalled service counts as no bound file.
    if (s.hasBoundResourceFile && s.hasBoundResourceFile()) {
        LaunchBuiltApp(flags);
    } else {
        if (s.openStartupVIs)
            s.openStartupVIs(flags | kLaunchStartupVIs);
        ChooseArchiveVIs(gMyComputerZBContext, nullptr);
    }
    char banner[257];
    LaunchBanner(banner);
    DebugStream("editor/launch", __LINE__, _rcsid_, kDPrintf) << "\n" << banner;
    std::printf("\n%s\n", banner);
    // Pushes the banner out at once even when stdout is buffered.
    std::fflush(stdout);
}

}  // namespace

void LaunchBanner(char (&banner)[257]) {
    RsrcFile_t* file = ShellAppResFile();
    unsigned char format[256] = {};
    if (file && RGetIndString(file, format, kBannerList, 1) == mgNoErr) {
        // The resource string carries its length in byte 0, so the text starts at byte 1.
        FormatBanner(banner, format + 1, format[0], gZBVersionStr);
        return;
    }
    FormatBanner(banner, reinterpret_cast<unsigned char const*>(kNoResourceBanner),
                 static_cast<int32_t>(std::strlen(kNoResourceBanner)), gZBVersionStr);
}

void RunLaunchActionOnce() {
    static bool alreadyCalled = false;
    if (alreadyCalled)
        return;
    // Set before the launch runs, so a nested call during it returns at once.
    alreadyCalled = true;
    RunLaunchAction();
}
