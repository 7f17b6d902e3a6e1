// What the main event procedure, the quit and the background work call in
// the subsystems that are not built yet: each under the name of its
// operation, installed by the subsystem that owns it at start-up. Until then
// each use gives the answer stated with it. Read on the user-interface thread
// only; install before the engine starts.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class DataSpace;
class LinkObjBuckets;
class RTProtocol;
class VirtualInstrument;
class ZBContext;
struct DSHeader;
struct QElement;
struct Path_t;
struct RsrcFile_t;

// A connection of the front-panel or remote-debug protocol, or of the
// host-target protocol: known here only by address.
struct ProtocolConnection;

// One member of a VI-library archive as its listing gives it.
struct ArchiveMember {
    static constexpr uint32_t kTopLevel = 0x10;
    unsigned char name[256];
    uint32_t type;
    uint32_t flags;
};

struct MainEventServices {
    // The start and shutdown sequences: AppServerInit(1) and (0) of the
    // application server. Without it: nothing to set up, 0.
    MgErr (*appServerInit)(int32_t init) = nullptr;
    // SetUpCodeGenSettings(1) and (0): the code-generation settings. Without
    // it: none are set up, 0.
    MgErr (*setUpCodeGenSettings)(int32_t init) = nullptr;
    // The I/O names: their initialisation (with the refnum-object lock) and
    // their shutdown (lists, string table, lock, driver modules). Without
    // them: nothing to set up or release.
    MgErr (*ioNameInit)() = nullptr;
    void (*ioNameShutdown)() = nullptr;

    // The execution system. Without them: nothing is done (reset: 0).
    void (*finishTopLevelVIRun)(DataSpace* ds) = nullptr;
    void (*settleVIRunState)(DSHeader* header) = nullptr;
    void (*reportVIErrorStop)(DataSpace* ds, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t serial) = nullptr;
    void (*updateVIExecStateAfterRun)(VirtualInstrument* vi) = nullptr;
    void (*recoverDeferredDeallocation)(DSHeader* header, void* block) = nullptr;
    void (*execDoResetCommand)(VirtualInstrument* vi) = nullptr;
    void (*disposeProfileRecords)() = nullptr;
    MgErr (*execResetVI)(DataSpace* ds, int32_t wait) = nullptr;

    // The linker's link-object buckets (gBuckets). Without it: the linker
    // has none.
    LinkObjBuckets* (*linkObjBuckets)() = nullptr;

    // VI objects and their lifetime. Without them: no VI is live, purge
    // protection is not counted and closing or purging gives 0.
    bool (*isValidVI)(VirtualInstrument* vi) = nullptr;
    void (*setPurgeability)(VirtualInstrument* vi, int32_t purgeable) = nullptr;
    MgErr (*purgeVI)(VirtualInstrument* vi, int32_t a, int32_t b) = nullptr;
    MgErr (*closeVI)(VirtualInstrument* vi) = nullptr;
    // CloseVINoisilyProc, the posted close of a VI, for the purge of a VI's
    // events. Without it: no posted call is one.
    WPostedProc closeVINoisilyProc = nullptr;
    // OpenStartupVIs(flags) and GetContextForCommand. Without them: nothing
    // is opened (0) and commands run in the main context.
    MgErr (*openStartupVIs)(int32_t flags) = nullptr;
    ZBContext* (*getContextForCommand)() = nullptr;
    // ZBContext::OpenInstrument with a copy of the path, no VI and no window
    // out. Without it: 7, nothing is opened.
    MgErr (*openInstrument)(ZBContext* context, Path_t** path, int32_t flags) = nullptr;
    // LocateVIFile for the file type: 0 when the path names such a file.
    // Without it: 7, none is found.
    MgErr (*locateVIFile)(ZBContext* context, Path_t** path, uint32_t type) = nullptr;
    // Whether a VI load is under way (a current load state exists). Called
    // with the event queue's lock held: it only reads. Without it: none is.
    bool (*loadUnderWay)() = nullptr;
    // BuildVIHierarchy. Without it: nothing.
    void (*buildVIHierarchy)() = nullptr;

    // The front-panel update queue. Without them: nothing is done.
    void (*processUpdateQueue)(DataSpace* ds, VirtualInstrument* vi, int32_t flag) = nullptr;
    void (*flushDCOUpdateBatch)() = nullptr;

    // The application file of a built application and the VI-library
    // archives. Without them: none is bound, no archive has members and
    // no file lies in one.
    bool (*hasBoundResourceFile)() = nullptr;
    // ArchiveListDir: the members in the order asked for, as a handle of
    // ArchiveMember records that the caller disposes of; 2 when it cannot
    // be made.
    MgErr (*archiveListDir)(RsrcFile_t* archive, int32_t order, UHandle* listing) = nullptr;
    MgErr (*fileInArchive)(Path_t** path, uint32_t* type) = nullptr;

    // Diagram debugging. Without them: nothing.
    void (*debugNodeStopNotify)(VirtualInstrument* vi, intptr_t a2, intptr_t a3, intptr_t a4) = nullptr;
    void (*debugVIStopNotify)(VirtualInstrument* vi) = nullptr;

    // The front-panel protocol. Without them: no connection or observer
    // exists and nothing is done.
    ProtocolConnection* (*fppFindDialogConnection)(DSHeader* header, VirtualInstrument** ownerVI) = nullptr;
    void (*fppSuspendForDialog)(VirtualInstrument* vi, VirtualInstrument* ownerVI, QElement* element,
                                intptr_t dialogValue, int32_t* resume) = nullptr;
    bool (*viHasRemotePanelObserver)(VirtualInstrument* vi) = nullptr;
    void (*fppResumeFromDialog)(VirtualInstrument* vi, QElement* element, int32_t* resume) = nullptr;
    ProtocolConnection* (*resolveConnectionID)(intptr_t id) = nullptr;
    MgErr (*fppReadPendingMsgs)(ProtocolConnection* connection) = nullptr;
    MgErr (*fppWritePendingMsges)(ProtocolConnection* connection) = nullptr;
    void (*handleRemoteVIEvent)(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                intptr_t a7) = nullptr;
    void (*fppTimerTask)() = nullptr;
    void (*cleanUPFPPConnections)() = nullptr;
    void (*fppBackground)() = nullptr;
    // The remote-debug connection that controls the VI of a live VI link
    // object, unless it is closing, and FPServerSendDebugOp over it (true
    // when the client was sent the op).
    ProtocolConnection* (*rdFindVIConnection)(void* viLinkObj, DataSpace** ds) = nullptr;
    bool (*fpServerSendDebugOp)(ProtocolConnection* connection, intptr_t op, DataSpace* ds, intptr_t a3, intptr_t a4,
                                intptr_t a5, intptr_t a6, intptr_t a7) = nullptr;

    // The host-target protocol. Without them: no protocol object is live,
    // nothing is sent and the protocol was never active.
    void (*rtNotifyVISuspended)(DataSpace* ds, int32_t a, QElement* element, int32_t noObserver) = nullptr;
    void (*rtNotifyVIResumed)(DataSpace* ds, int32_t a, QElement* element, int32_t notTaken) = nullptr;
    void (*rtSendVIRunNotice)(DSHeader* header, intptr_t a3, intptr_t a4) = nullptr;
    bool (*isValidRTProtocol)(RTProtocol* protocol) = nullptr;
    MgErr (*rzbReadPendingMsges)(RTProtocol* protocol, int32_t flag) = nullptr;
    void (*rtProtocolDisconnect)(RTProtocol* protocol, int32_t a, int32_t b) = nullptr;
    void (*rzbFinishWriteToFifoQue)(RTProtocol* protocol, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                    intptr_t a5, intptr_t a6, intptr_t a7) = nullptr;
    // RZBScheduleRead with the protocol's connection when that is live.
    void (*rzbScheduleRead)(RTProtocol* protocol, intptr_t a2) = nullptr;
    void (*rtEmbDeferredCommandAction)(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                       intptr_t a6, intptr_t a7, intptr_t a8) = nullptr;
    void (*rtSendVIStepNotice)(DataSpace* ds) = nullptr;
    // EZBCfgInit of the application interface: the target configuration
    // file into the preference-path buffer. Without it: the buffer stays.
    MgErr (*ezbCfgInit)(char* prefPath) = nullptr;
    void (*rdNotifyVIStep)(VirtualInstrument* vi) = nullptr;
    void (*rtPrepareProcessPaths)() = nullptr;
    void (*rdAttachLaunchedVIs)(ZBContext* context) = nullptr;
    // LoadStartUpFolder: the VIs and custom controls of the folder, its
    // subfolders and VI-library archives, into the context. Without it:
    // nothing is loaded.
    void (*loadStartUpFolder)(ZBContext* context, Path_t** folder) = nullptr;
    // ReportStartupMissingDependencies: the error-log entries of what the
    // built application's top-level VIs miss. Without it: none.
    MgErr (*reportStartupMissingDependencies)() = nullptr;
    void (*rtEmbLaunchDone)() = nullptr;
    void (*rtDisconnectContext)(ZBContext* context) = nullptr;
    // The final shutdown of the context's host-target protocol at exit:
    // quitting marked, its connections closed, the server's reference
    // mapping freed.
    void (*rtEmbShutdown)(ZBContext* context) = nullptr;
    void (*rtProtocolBackground)() = nullptr;
    // RTProcessPendingWrites and RTAnyPendingWrite: the application's
    // pending-message upcalls. Without them: nothing to write.
    void (*rtProcessPendingWrites)() = nullptr;
    bool (*rtAnyPendingWrite)() = nullptr;
    // The millisecond tick of the protocol's last activity: false when it
    // was never active.
    bool (*rtLastActivity)(uint32_t* tick) = nullptr;

    // The VI server and the web server. Without them: no reference or
    // connection exists and there is nothing to stop.
    void (*viRefDestroyMessage)(intptr_t viRef) = nullptr;
    void (*stopTCPServer)() = nullptr;
    void (*stopWebServer)() = nullptr;
    bool (*viRefsInUse)() = nullptr;
    bool (*tcpServerHasConnections)() = nullptr;
    // OneButtonAlert with a text. Without it: nothing is shown.
    void (*oneButtonAlert)(unsigned char const* text) = nullptr;

    // Contexts: HandleDZBSysCommand and MarkContextQuitting(context, 0).
    // Without them: nothing.
    void (*handleDZBSysCommand)(intptr_t command, intptr_t a2, intptr_t a3, intptr_t a4) = nullptr;
    void (*markContextQuitting)(ZBContext* context) = nullptr;
};

MainEventServices& GetMainEventServices();

// The entries of the table that no layer has filled, as "MainEventServices.entry".
HookNames EmptyMainEventServices();
