// The application context: the scope in which VIs are loaded, linked and
// run, under a process of a machine node of a system. It reaches its target
// through its process, talks to its host through its binding, reads its
// settings through its configuration access and runs VIs through its
// execution behaviour.
//
// A context is created, counted, released and deleted on the user-interface
// thread: the release that leaves nothing referencing it queues it once in
// gCtxtQueue, and the linker's close operation uninitialises and deletes it
// (ProcessDelayedUnInits). The forwarding operations run on execution
// threads: each holds its own reference to the behaviour for the call, so
// replacing the behaviour never frees one in use.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <type_traits>

#include "context/app/ContextConfig.h"
#include "context/app/PtrList.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBHierarchy.h"
#include "context/execbehavior/TargetExecBehavior.h"
#include "context/target/Guid.h"
#include "manager/app/EventQueue.h"
#include "manager/report/DebugStream.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class CfgAccess;
class CompNode;
class DataSpace;
class DownLoadableLinkObj;
class IzbContextDownloadNotify;
class RTEmbConnection;
class RTProtocol;
class TagDataTable;
class VirtualInstrument;
class ZBContextBinding;
class ZBProcess;
class ZBTarget;
struct Path_t;

enum : MgErr {
    kContextNoNameErr = 1420,
    kContextNoExecErr = 1422,
    kContextNotLiveErr = 1424,
    kContextPostedErr = 55,
    kContextNotActiveErr = 58
};

// Context events for the main event procedure.
inline constexpr intptr_t kContextEvent = 1000;
inline constexpr intptr_t kContextEventBehaviorReplaced = 30;
inline constexpr intptr_t kContextEventGoOnline = 54;


// A profile statistics record of a context.
struct AppProfileStats {
    virtual ~AppProfileStats() = default;
    uint32_t words[4] = {};
};

// The VI server's listener of a context.
struct ContextListener {
    uint32_t connection = 0;  // 0: none
    MgErr lastError = 0;
    uint16_t port = 0;
    uint32_t closing = 0;
};

class ZBContext {
public:
    enum : uint32_t {
        kConceptionPrivate = 1,
        kStateVIsClosed = 1,
        kStateMarkedForDestruction = 2
    };

    // A null or empty name or an empty holder throws ZBExcept 1420.
    ZBContext(ZBProcess* owner, unsigned char const* name, ZBContextBindingHolder& binding, uint32_t conceptionFlags,
              uint32_t stateFlags, CfgAccess* cfg);
    ZBContext(ZBProcess* owner, unsigned char const* name, ZBContextBindingHolder& binding, CfgAccess* cfg);
    virtual ~ZBContext();
    ZBContext(ZBContext const&) = delete;
    ZBContext& operator=(ZBContext const&) = delete;

    // Registers with the target and installs the behaviour the target makes.
    MgErr Init(int32_t execArg, int32_t behaviorArg);
    // Replaces the behaviour (the holder may be empty): 0, 55 when the
    // replacement is posted or pending, or the posting error.
    MgErr SetTargetExecBehavior(TargetExecBehavior** holder, int32_t behaviorArg);
    MgErr InitRemoteDebugProtocol();
    static int32_t InitRemoteDebugProtocolProc(intptr_t context, intptr_t, intptr_t, intptr_t);
    MgErr UnInit();
    MgErr AddedTo(ZBProcess* process);
    MgErr RemovedFrom(ZBProcess* process);

    int32_t AddRef();
    // The count after the release; 0 when the context starts going away.
    int32_t ReleaseRef();
    int32_t AddAppServerIncDecMethodRefCount();
    int32_t ReleaseAppServerIncDecMethodRefCount();
    int32_t GetAppServerIncDecMethodRefCount() const { return m_appServerIncDecMethodRefCnt; }
    int32_t GetAppRefCount() const { return m_thisApp.AppRefCount(); }
    int32_t TotalRefCnt() const;
    void Purge();
    static int32_t PostedCloseZBContext(intptr_t context, intptr_t force, intptr_t noOp, intptr_t);
    void MarkNoAppRefs(int32_t which);
    void UnmarkNoAppRefs(int32_t which);
    // Queues the context once for ProcessDelayedUnInits.
    MgErr DelayContextUnInit();
    static MgErr ProcessDelayedUnInits();

    ZBTarget* GetZBTarget() const;
    CompNode* GetCompNode() const;
    ZBProcess* GetOwner() const { return m_owner; }
    ZBContextBinding* GetBinding() const { return m_binding; }
    void SetBinding(ZBContextBindingHolder& binding);
    GUID const* GetGuid() const { return &m_guid; }
    void SetGuid(GUID const* guid);
    unsigned char const* GetName() const { return m_name; }
    // 1 when a sibling has the name.
    MgErr SetName(unsigned char const* name);
    // system/node/process/context without leading empty names; ZBExcept 2
    // when the path cannot be made.
    void GetPath(Path_t*** path) const;
    int32_t GetTargetKind() const;
    int32_t CanBeCalledFromProxyVI(ZBContext* caller);
    MgErr GoOnline(int32_t a, int32_t b);
    bool IsOnLine() const;
    ZBContext* FindSibling(unsigned char const* name) const;
    bool ContainsVI(VirtualInstrument* vi) const;
    VirtualInstrument* FirstVI() const { return m_firstVI; }
    bool HasVIs() const { return m_firstVI != nullptr; }
    // The VI subsystem keeps the heads of the VI list and the test set.
    void SetFirstVI(VirtualInstrument* vi) { m_firstVI = vi; }
    void SetFirstTestSetVI(VirtualInstrument* vi) { m_firstTestSetVI = vi; }
    // The tail of the test set.
    VirtualInstrument* LastTestSetVI() const { return m_lastTestSetVI; }
    void SetLastTestSetVI(VirtualInstrument* vi) { m_lastTestSetVI = vi; }
    bool IsActive() const;
    void SetForcedActive(uint32_t active) { m_forcedActive = active; }
    uint32_t HasConceptionFlag0x100() const { return m_conceptionFlags & 0x100; }
    uint32_t ConceptionFlags() const { return m_conceptionFlags; }
    uint32_t StateFlags() const { return m_stateFlags; }
    // Bit 0 gives the data spaces of its VIs the filter key 0xAAAAAAAA.
    uint8_t OptionByte() const { return m_optionByte; }
    void SetOptionByte(uint8_t options) { m_optionByte = options; }
    bool IsMarkedForDestruction() const { return (m_stateFlags & kStateMarkedForDestruction) != 0; }
    bool IsQueued() const { return m_queued; }
    void SuppressLibFinishPartialLoadRefeeLoading(int32_t on);
    bool IsLibFinishPartialLoadRefeeLoadingSuppressed() const { return m_suppressLibFinishPartialLoadRefeeLoading > 0; }
    MgErr ResetActiveVIs(int32_t arg);
    // Opens the VI of the path into this context, taking the path over
    // (*pathp is null afterwards); the window is not used. 1 without a path,
    // 42 while the context is being deleted, else the loader's answer.
    MgErr OpenInstrument(Path_t*** pathp, VirtualInstrument** vip, int32_t flags, void* window);

    // Forwarded to the behaviour; without one "Missing Execution Interface!!"
    // and 1422, 1000 or nothing.
    MgErr DownloadApp(DownLoadableLinkObj* app, unsigned char flag, IzbContextDownloadNotify* notify);
    MgErr CanDoRunCommand(VirtualInstrument* vi);
    MgErr DoRunCommand(VirtualInstrument* vi, int32_t a, int32_t allowRetry);
    void DoFreeRunCommand(VirtualInstrument* vi, unsigned char flag);
    MgErr DoResetCommand(VirtualInstrument* vi, unsigned char flag);
    void DoPauseCommand(VirtualInstrument* vi);
    MgErr ForceCompile(VirtualInstrument* vi, unsigned char flag);
    MgErr DoFPCloseCommand(VirtualInstrument* vi);
    MgErr Go(DataSpace* ds);
    void Resume(VirtualInstrument* vi);
    void Reset(DataSpace* ds, int32_t wait);
    void Retry(VirtualInstrument* vi);
    MgErr ResetVI(DataSpace* ds, int32_t wait);
    // Without a behaviour: 0, null, 1 and 1.
    int32_t RTProtoServer();
    RTProtocol* GetRTProtocol();
    int32_t IsRemoteExecution();
    int32_t SupportsZIdavozos();
    RTEmbConnection* GetRTProtocolConnection();
    // The behaviour now installed (no reference taken): for the
    // user-interface thread.
    TargetExecBehavior* GetExecBehavior() const;

    // Forwarded to the configuration access; 20 without one.
    MgErr CfgGetDefault(int32_t type, unsigned char const* key, void* value);
    MgErr CfgWrite(int32_t type, unsigned char const* key, void const* value, int32_t inMemory);
    MgErr CfgRemove(int32_t type, unsigned char const* key, int32_t inMemory);
    MgErr CfgGetPrefFilePath(Path_t*** path);
    MgErr CfgGetHostPrefsSection(LStr*** section);
    MgErr SetCfgAccess(CfgAccess* cfg);
    CfgAccess* GetCfgAccess() const { return m_cfg; }

    // The configuration block and the service name of the VI server.
    void LoadConfigEntries();
    ContextConfig& Config() { return m_config; }
    ContextListener& Listener() { return m_listener; }
    LStr** GetServiceName() const;
    // Takes the handle (the caller's is cleared); 0.
    MgErr SetServiceName(LStr*** name);
    MgErr BuildDefaultServiceName(unsigned char const* name);

    ThisApp& App() { return m_thisApp; }

    // The named data of the context: null until the first store makes the
    // table (MakeTagData: 2 when it cannot be made); UnInit deletes it.
    TagDataTable* GetTagData() const { return m_tagData; }
    MgErr MakeTagData();
    // Deletes the table, with the variants it holds; the field is cleared.
    void DisposeTagData();

    // The application file the context runs from: both or neither (a path
    // and a resource-file refnum above 0); one alone clears both, is
    // reported and gives 1.
    MgErr SetDefaultDirPathAndRF(Path_t** path, int32_t rf);
    MgErr CopyDefaultDirPathAndRF(ZBContext const* from);
    // Copies the stored path into *path, or disposes of *path when none is
    // stored; 0.
    MgErr GetDefaultDirPath(Path_t*** path) const;
    int32_t GetDefaultRF() const { return m_defaultRF; }

private:
    void ConstructZBContext(ZBContextBindingHolder& binding, CfgAccess* cfg);
    // The behaviour with a reference of the caller's, or null.
    TargetExecBehavior* TakeBehavior() const;
    template <typename R, typename... P>
    R Forward(R (TargetExecBehavior::*op)(P...), R missing, bool report, std::type_identity_t<P>... args);
    template <typename... P>
    void ForwardVoid(void (TargetExecBehavior::*op)(P...), std::type_identity_t<P>... args);

    ZBProcess* m_owner = nullptr;
    ThisApp m_thisApp;
    std::unique_ptr<AppProfileStats> m_profileStats;
    unsigned char m_name[256] = {};
    ZBContextBinding* m_binding = nullptr;
    CfgAccess* m_cfg = nullptr;
    uint32_t m_conceptionFlags;
    uint32_t m_stateFlags;
    uint8_t m_optionByte = 0;
    int32_t m_RefCnt = 0;
    int32_t m_appServerIncDecMethodRefCnt = 0;
    mutable std::mutex m_behaviorLock;
    TargetExecBehavior* m_execBehavior = nullptr;
    ContextConfig m_config;
    ContextListener m_listener;
    std::unique_ptr<PtrList<void>> m_list;
    GUID m_guid = {};
    void* m_rdProtocol = nullptr;
    uint32_t m_forcedActive = 0;
    int32_t m_suppressLibFinishPartialLoadRefeeLoading = 0;
    VirtualInstrument* m_firstVI = nullptr;
    VirtualInstrument* m_firstTestSetVI = nullptr;
    VirtualInstrument* m_lastTestSetVI = nullptr;
    bool m_queued = false;
    Path_t** m_defaultDirPath = nullptr;
    int32_t m_defaultRF = 0;
    TagDataTable* m_tagData = nullptr;
};

// Every live context, in order of creation.
PtrList<ZBContext> const& ZBContextList();
// Contexts waiting for delayed uninitialisation.
extern std::deque<ZBContext*> gCtxtQueue;
// Nonzero: every reference-count change is written to the debug log.
extern int32_t gNitPickCntxtRefs;

extern "C" {
// True for a pointer in the list of live contexts.
bool ZBContextIsValid(ZBContext* context);
}

// The events of the context that go with it: 1000 or -1000 with command 30
// or 54.
int32_t PurgeZBContextEvents(WEvent const* event, intptr_t context);

DebugStream& operator<<(DebugStream& s, ZBContext const* context);
// "<name> [0x<address>]", or "None [0x00000000]" for null, into a Pascal
// string.
void ZBContextText(ZBContext const* context, unsigned char* text);
