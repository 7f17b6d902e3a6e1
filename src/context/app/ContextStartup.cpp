#include "context/app/ContextStartup.h"

#include "context/app/ContextCInterface.h"
#include "context/app/ContextConfig.h"
#include "context/app/ContextServices.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/dirchain/ShellServices.h"
#include "context/dirchain/TargetsDir.h"
#include "context/target/ContextLink.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/HObjList.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

unsigned char gDEFAULT_ZBCONTEXT_NAME[256] = "\x19" "Main Application Instance";
ZBContext* gAutoLaunchVIsZBContext = nullptr;
std::vector<ZBContext*> gCreateNewZBContextList;

namespace {

constexpr char kSource[] = "context/ContextStartup";
constexpr unsigned char kTCPPortKey[] = "\x0f" "server.tcp.port";
constexpr unsigned char kAutoLaunchAppsKey[] = "\x0e" "AutoLaunchApps";
constexpr unsigned char kURLKey[] = "\x03" "url";

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

MgErr PostUserProc(WPostedProc proc, int32_t level, intptr_t a1) {
    auto const post = GetContextServices().postUserProc;
    return post ? post(proc, 0, 0, a1, 0, 0, 0, level, nullptr) : WPostProc(proc, 0, 0, a1, 0, 0, 0, nullptr);
}

MgErr CleanUpTestSet(ZBContext* context) {
    auto const cleanUp = GetContextServices().cleanUpTestSet;
    return cleanUp ? cleanUp(0, 0, context) : mgNoErr;
}

void ContextText(ZBContext const* context, DebugStream& s) {
    s << context;
}

// The steps after the start-up chain is there: the main context.
MgErr OpenMainContext() {
    ZBContextBindingHolder binding(new LocalHostBinding(CfgGlobalAccess()));
    unsigned char name[256] = {};
    auto const appResFile = GetShellServices().appResFile;
    if (appResFile && RGetIndString(appResFile(), name, kMainContextNameList, 1) == mgNoErr && name[0] != 0)
        PStrCpy(gDEFAULT_ZBCONTEXT_NAME, name);
    ZBContextHolder made = gDefaultZBProcess->OpenZBContextObj(gDEFAULT_ZBCONTEXT_NAME, 1, binding, 0, 0, 1,
                                                               CfgGlobalAccess(), nullptr);
    gMyComputerZBContext = made.release();
    if (!gMyComputerZBContext)
        return mgNoErr;
    Report(__LINE__, kDPrintf) << "InitZBContexts: main context " << static_cast<ZBContext const*>(gMyComputerZBContext);
    int32_t port = 0;
    if (CfgGetDefault(kCfgLong, kTCPPortKey, &port) != mgNoErr)
        gMyComputerZBContext->Config().tcpPort = kTCPPortDefault;
    if (gMyComputerZBContext->IsActive())
        PostUserProc(ZBContext::InitRemoteDebugProtocolProc, 1, reinterpret_cast<intptr_t>(gMyComputerZBContext));
    return mgNoErr;
}

// Path lists from the configuration: each path and the list go together.
struct PathList {
    UHandle list = DSNewHClr(sizeof(int32_t));
    ~PathList() {
        if (!list)
            return;
        const int32_t n = HObjListData(list)->count;
        for (int32_t i = 0; i < n; ++i) {
            Path_t** p = static_cast<Path_t**>(HObjListEntries(list)[i]);
            FDestroyPath(&p);
        }
        DSDisposeHandle(list);
    }
};

}  // namespace

MgErr InitZBContexts() {
    if (MgErr err = InitDirChains())
        return err;
    gContextConfigDefaults.InitDefaults();
    gContextConfigDefaults.tcpPort = kTCPPortDefault;
    MgErr err = mgNoErr;
    MgErr result = mgNoErr;
    try {
        gDefaultZBSystem = OpenZBSystemObj(kDefaultZBSystemName, 0, &err, nullptr);
        Report(__LINE__, kDPrintf) << "InitZBContexts: system " << static_cast<ZBSystem const*>(gDefaultZBSystem);
        gLocalHost = GetLocalHostNode(CfgGlobalAccess());
        Report(__LINE__, kDPrintf) << "InitZBContexts: machine node " << static_cast<CompNode const*>(gLocalHost);
        gDefaultZBProcess = GetDefaultZBProcess();
        Report(__LINE__, kDPrintf) << "InitZBContexts: process " << static_cast<ZBProcess const*>(gDefaultZBProcess);
        if (err == mgNoErr)
            err = OpenMainContext();
    } catch (...) {
        // A start-up step that throws fails the start-up like one that answers.
        err = ConvertCurrentException().err();
    }
    if (err != mgNoErr)
        result = err;
    else if (gDefaultZBSystem && gLocalHost && gDefaultZBProcess && gMyComputerZBContext)
        result = AutoLaunchZBContexts();
    else
        result = mFullErr;
    if (result != mgNoErr)
        UnInitZBContexts();
    return result;
}

MgErr AutoLaunchZBContexts() {
    MgErr err = mgNoErr;
    gFPZBSystem = OpenZBSystemObj(kRemotePanelSystemName, 0, &err, nullptr);
    Report(__LINE__, kDPrintf) << "InitZBContexts: system " << static_cast<ZBSystem const*>(gFPZBSystem);
    if (err == mgNoErr)
        gEditorZBContext = OpenPrivateZBContext(kEditorContextName, nullptr, &err, 0);
    if (err == mgNoErr)
        gAutoLaunchVIsZBContext = OpenPrivateZBContext(kAutoLaunchContextName, nullptr, &err, 0);
    if (err == mgNoErr)
        err = AutoLaunchApps();
    return err;
}

MgErr AutoLaunchApps() {
    PathList apps;
    if (!apps.list || CfgGetDefault(kCfgPathList, kAutoLaunchAppsKey, apps.list) != mgNoErr)
        return mgNoErr;
    MgErr result = mgNoErr;
    while (HObjListData(apps.list)->count > 0) {
        Path_t** path = static_cast<Path_t**>(HObjListDelete(apps.list, 0x7FFFFFFF));
        if (!FIsAPath(path) || FIsAPathOfType(path, 1)) {
            Report(__LINE__, kDPrintf) << "AutoLaunch VI " << path << " has a bad path type";
        } else {
            if (auto const resolve = GetShellServices().resolvePseudoPath)
                resolve(path, nullptr);
            MgErr err = mgNoErr;
            OpenZBContextForApp(gMyComputerZBContext, nullptr, path, 0, 1, &err);
            if (err > 0 && err != fnfErr && result == mgNoErr)
                result = err;
        }
        FDestroyPath(&path);
    }
    return result;
}

ZBContext* OpenZBContextUnder(ZBContext* parent, unsigned char const* name, uint32_t conceptionFlags,
                              uint32_t stateFlags, int32_t mustBeNew, CfgAccess* cfg, int32_t execArg, MgErr* err) {
    try {
        ZBContextBindingHolder binding(parent && parent->GetBinding() ? parent->GetBinding()->Clone()
                                                                      : new LocalHostBinding(cfg));
        ZBProcess* const process = parent ? parent->GetOwner() : gDefaultZBProcess;
        if (!process)
            throw ZBExcept(kContextNotLiveErr, nullptr, kSource, __LINE__);
        ZBContextHolder made =
            process->OpenZBContextObj(name, execArg, binding, conceptionFlags, stateFlags, mustBeNew, cfg, nullptr);
        ZBContext* const context = made.release();
        Report(__LINE__, kDPrintf) << "InitZBContexts: context " << static_cast<ZBContext const*>(context);
        return context;
    } catch (...) {
        const MgErr code = ConvertCurrentException().err();
        if (err)
            *err = code;
        return nullptr;
    }
}

ZBContext* OpenPrivateZBContext(unsigned char const* name, CfgAccess* cfg, MgErr* err, uint32_t extraFlags) {
    return OpenZBContextUnder(gMyComputerZBContext, name, extraFlags | ZBContext::kConceptionPrivate, 0, 0, cfg, 1,
                              err);
}

ZBContext* OpenZBContextForApp(ZBContext* parent, LStr** name, Path_t** appFile, uint32_t conceptionFlags,
                               int32_t execArg, MgErr* errOut) {
    MgErr local = mgNoErr;
    MgErr& err = errOut ? *errOut : local;
    if (!parent) {
        err = mgArgErr;
        return nullptr;
    }
    CfgAccess* access = nullptr;
    err = CfgNewAccessForPath(appFile, &access);
    unsigned char contextName[256] = {};
    if (err == mgNoErr) {
        if (LHStrLen(name) > 0) {
            LToPStr(*name, contextName);
        } else {
            UHandle url = DSNewHandle(1);
            if (!url) {
                err = mFullErr;
            } else {
                (*url)[0] = 0;
                const MgErr read = access ? access->CfgGetDefault(kCfgPStr, kURLKey, url) : MgErr{kCfgNoValueErr};
                if (read != mgNoErr && read != kCfgNoValueErr)
                    err = read;
                else if (read == mgNoErr && (*url)[0] != 0)
                    PStrCpy(contextName, *url);
                else
                    NewUntitledZBContextName(contextName, nullptr);
                DSDisposeHandle(url);
            }
        }
    }
    ZBContext* context = nullptr;
    if (err == mgNoErr && contextName[0] != 0) {
        if (parent->GetOwner() && parent->GetOwner()->FindZBContext(contextName)) {
            err = kContextNameInUseErr;
        } else {
            context = OpenZBContextUnder(parent, contextName, conceptionFlags | ZBContext::kConceptionPrivate, 0, 0,
                                         access, execArg, &err);
            if (context) {
                err = context->CopyDefaultDirPathAndRF(parent);
                if (err == mgNoErr)
                    gCreateNewZBContextList.push_back(context);
            } else {
                err = mFullErr;
            }
        }
    } else if (err == mgNoErr) {
        err = kContextNoNameErr;
    }
    if (access)
        access->RemoveRef();
    return context;
}

// The shutdown trace: each object of the hierarchy as it is released.
template <typename T>
void Closing(T const* object) {
    if (object)
        Report(__LINE__, kDPrintf) << "UnInitZBContexts: " << object;
}

MgErr CloseAutoLaunchedZBContexts() {
    for (ZBContext* context : gCreateNewZBContextList) {
        ZBContext* copy = context;
        if (!ZBContextIsValid(copy))
            continue;
        Closing<ZBContext>(copy);
        CloseZBContextObj(&copy);
    }
    Closing<ZBContext>(gEditorZBContext);
    CloseZBContextObj(&gEditorZBContext);
    Closing<ZBContext>(gAutoLaunchVIsZBContext);
    CloseZBContextObj(&gAutoLaunchVIsZBContext);
    Closing<ZBSystem>(gFPZBSystem);
    CloseZBSystemObj(&gFPZBSystem);
    return mgNoErr;
}

MgErr UnInitZBContexts() {
    bool failed = false;
    for (ZBContext* context : std::vector<ZBContext*>(ZBContextList().Items())) {
        context->MarkNoAppRefs(2);
        if (!context->HasVIs())
            continue;
        DebugStream s = Report(__LINE__, kDWarnInternal);
        s << "VIs in ";
        ContextText(context, s);
        s << " are not disposed during shutdown!";
        context->ResetActiveVIs(1);
        if (CleanUpTestSet(context) != mgNoErr) {
            Report(__LINE__, kDWarn) << "Failed to close all the VIs in " << static_cast<ZBContext const*>(context);
            failed = true;
        }
    }
    if (failed) {
        Report(__LINE__, kDPrintf) << "global CleanUpTestSet Necessary during shutdown";
        if (CleanUpTestSet(nullptr) != mgNoErr)
            Report(__LINE__, kDWarn)
                << "Could not clean Up test set even when ZB is shutting down and there is no turning back";
    }
    if (auto const close = GetContextServices().closeContextVIs)
        if (close(nullptr, 0, 0, 0, 1, 0) != mgNoErr)
            Report(__LINE__, kDWarn) << "Failed to close all linkObjs during shutdown";
    const MgErr result = CloseAutoLaunchedZBContexts();
    gCreateNewZBContextList.clear();
    Closing<ZBContext>(gMyComputerZBContext);
    CloseZBContextObj(&gMyComputerZBContext);
    Closing<CompNode>(gLocalHost);
    CloseCompNodeObj(&gLocalHost);
    Closing<ZBProcess>(gDefaultZBProcess);
    CloseZBProcessObj(&gDefaultZBProcess);
    Closing<ZBSystem>(gDefaultZBSystem);
    CloseZBSystemObj(&gDefaultZBSystem);
    gContextConfigDefaults.Release();
    UninitDirChains();
    return result;
}

bool IsLocalHostZBContext(ZBContext* context) {
    return ZBContextIsValid(context) && gLocalHost && context->GetCompNode() == gLocalHost;
}

MgErr GoOnlineAllZBContexts() {
    for (ZBContext* context : std::vector<ZBContext*>(ZBContextList().Items()))
        GoOnline(context, 0, 0);
    return mgNoErr;
}
