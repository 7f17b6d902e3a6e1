// Services of the layers above the context layer that contexts use: the
// linker's close operation, the VI lists of a context, the application
// shell, the VI server (access lists, service locator) and the host-target
// and remote-debug protocols. Those layers install them at start-up; until
// then each use gives the answer stated with it. Read on the user-interface
// thread only (the forwarding operations read none of them).
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

class ContextDeploymentRecord;
class RTProtocol;
class TagDataTable;
class ThisApp;
class VirtualInstrument;
class ZbVariant;
class ZBContext;
struct Path_t;
struct RsrcFile_t;

// What names a VI for the linker: the context builds the link identity of
// the VI from these (its name, context, path and kind).
struct VIIdentityRef {
    unsigned char const* name;
    ZBContext* context;
    Path_t** path;  // null: the name alone
    int32_t kind;
};

struct ContextServices {
    // ZBSSpecifyTcpAccess and ZBSSpecifyVIAccess: compile the access text into
    // *list (a null text frees the list and clears it). Without them: the
    // list is freed and stays null.
    MgErr (*specifyTcpAccess)(CPStrHandle text, UHandle* list) = nullptr;
    MgErr (*specifyVIAccess)(CPStrHandle text, UHandle* list) = nullptr;
    // TSRegisterServiceName: publishes (register 1) or deletes (0) the name at
    // the service locator on this machine. Without it: nothing, 0.
    MgErr (*registerServiceName)(int32_t reg, uint16_t port, LStr const* const* name) = nullptr;

    // The linker's close operation: whether one is in progress, and
    // LinkObj::StartCloseOp and LinkObj::FinishCloseOp. Without them: none is
    // in progress, starting one gives 0 and finishing does nothing.
    bool (*closeOpInProgress)() = nullptr;
    MgErr (*startCloseOp)(int32_t a, int32_t b, int32_t c) = nullptr;
    void (*finishCloseOp)(int32_t a) = nullptr;
    // CloseContextVIs. Without it: 0.
    MgErr (*closeContextVIs)(ZBContext* context, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = nullptr;
    // CleanUpTestSet. Without it: 0.
    MgErr (*cleanUpTestSet)(int32_t a, int32_t b, ZBContext* context) = nullptr;
    // LinkRef::ContextBeingDestroyed for each link reference of the context.
    // Without it: nothing.
    void (*contextBeingDestroyed)(ZBContext* context) = nullptr;
    // Whether a VI of the context's list is active (VIIsActive). Without it:
    // none is.
    bool (*anyVIActive)(ZBContext* context) = nullptr;
    // The VI after the given one in its context's list. Without it: none.
    VirtualInstrument* (*nextVI)(VirtualInstrument* vi) = nullptr;
    // Resets the active VIs of the context with ResetVI and checks every VI
    // of its list afterwards (the VI subsystem's state model). Without it: 0.
    MgErr (*resetActiveVIs)(ZBContext* context, int32_t arg) = nullptr;

    // WPostEventNested(event, dropIfEqual, loopType, level) and
    // WPostUserProc(proc, dropIfEqual, loopType, a0 ... a3, level,
    // holdPredicate) of the application shell. Without them: the event or
    // procedure goes straight into the window event queue.
    MgErr (*postEventNested)(WEvent* event, int32_t dropIfEqual, int32_t loopType, int32_t level) = nullptr;
    MgErr (*postUserProc)(WPostedProc proc, int32_t dropIfEqual, int32_t loopType, intptr_t a0, intptr_t a1,
                          intptr_t a2, intptr_t a3, int32_t level, WPostedProc holdPredicate) = nullptr;
    // AppInfoIsHostedClient of the application information: the engine runs
    // as a client library hosted in another process. Without it: false.
    bool (*isHostedClient)() = nullptr;
    // IsBoundBuiltApp with a built-application record whose flags have bit 3
    // set. Without it: false.
    bool (*builtAppForcesActive)() = nullptr;

    // The remote-debug protocol: RDProtocolGlobals made and started for the
    // context (its object into *globals) and its UnInit and deletion.
    // Without them: nothing is made, 0.
    MgErr (*rdStart)(ZBContext* context, int32_t enabled, void** globals) = nullptr;
    void (*rdDelete)(void* globals) = nullptr;
    // IsValidRTProtocol. Without it: any non-null protocol is live.
    bool (*isValidRTProtocol)(RTProtocol const* protocol) = nullptr;

    // The linker's VIs: FindRealVIByIdentity (null when none), and
    // FindOrLoadVIByPath from an open resource file with CloseLoadResFile
    // to detach the file from the load. Without them: no VI is found, a load
    // gives 7 and detaching does nothing.
    VirtualInstrument* (*findRealVIByIdentity)(VIIdentityRef const* identity) = nullptr;
    MgErr (*findOrLoadVIByPath)(VIIdentityRef const* identity, uint32_t kind, int32_t flags, VirtualInstrument** vi,
                                RsrcFile_t* file) = nullptr;
    void (*closeLoadResFile)(VirtualInstrument* vi, RsrcFile_t* file) = nullptr;
    // The VI loader's part of ZBContext::OpenInstrument: opens the VI of the
    // path (taken over and disposed) into the context and runs it as the
    // flags say. Without it: the path disposed, no VI, 53.
    MgErr (*openInstrument)(ZBContext* context, Path_t** path, VirtualInstrument** vi, int32_t flags) = nullptr;
    // The identity of a VI in memory (its name, context and path). Without
    // it: a VI of no context.
    bool (*viIdentity)(VirtualInstrument const* vi, VIIdentityRef* identity) = nullptr;
    // Flag words 2 and 3 of a VI and the VI a clone was cloned from. Without
    // them: 0 and none.
    uint32_t (*viFlags2)(VirtualInstrument const* vi) = nullptr;
    uint32_t (*viFlags3)(VirtualInstrument const* vi) = nullptr;
    VirtualInstrument* (*viCloneSource)(VirtualInstrument const* vi) = nullptr;
    // Whether the VI is broken (its execution state or its code missing).
    // Without it: none is.
    bool (*viIsBroken)(VirtualInstrument const* vi) = nullptr;
    // PurgeTestSet of a context. Without it: nothing.
    void (*purgeTestSet)(ZBContext* context) = nullptr;

    // The application shell's tagged data tables, kept by contexts: a new
    // empty table (null when memory runs out) and its deletion; storing a
    // value under a name with user tag 0 (TagDataTable::SetElement), reading
    // the value of a name (TagDataTable::GetElement), deleting a name
    // (whether it was there) and clearing the table (the number of elements
    // it held). Without them: no table is made.
    TagDataTable* (*newTagDataTable)() = nullptr;
    void (*deleteTagDataTable)(TagDataTable* table) = nullptr;
    MgErr (*setTagDataElement)(TagDataTable* table, LStr** name, ZbVariant const* value) = nullptr;
    MgErr (*getTagDataElement)(TagDataTable* table, LStr** name, int32_t* found, ZbVariant** value) = nullptr;
    bool (*deleteTagDataElement)(TagDataTable* table, LStr** name) = nullptr;
    int32_t (*clearTagDataTable)(TagDataTable* table) = nullptr;

    // The VI server: NewVIRef in the application (its cookie into *cookie),
    // ResolveVIRef and VIRefRelease of a VI reference. Without them: no
    // reference is made (53), none resolves and releasing does nothing.
    MgErr (*newVIRef)(VirtualInstrument* vi, ThisApp* app, uint32_t* cookie, uint32_t* flags) = nullptr;
    bool (*resolveVIRef)(uint32_t cookie) = nullptr;
    void (*releaseVIRef)(uint32_t cookie) = nullptr;

    // FlattenVIForCodeID of the host-target protocol: the bytes of the VI (or
    // of its deployed counterpart through the record) for the code platform,
    // with whether they are a copy the caller disposes of. Without it: 53.
    MgErr (*flattenVIForCodeID)(VirtualInstrument* vi, int32_t flags, int32_t* size, UHandle* bytes, bool* copy,
                                uint32_t codeID, ContextDeploymentRecord* record) = nullptr;
};

ContextServices& GetContextServices();

// The linker's close-operation scope: starts one when wanted and none is in
// progress, and finishes what it started on every path.
class ContextCloseOpScope {
public:
    ContextCloseOpScope(bool wanted, int32_t a, int32_t b, int32_t c);
    ~ContextCloseOpScope();
    ContextCloseOpScope(ContextCloseOpScope const&) = delete;
    ContextCloseOpScope& operator=(ContextCloseOpScope const&) = delete;

private:
    bool m_started = false;
};

// The entries of the installed table that no layer has filled, as "ContextServices.entry".
HookNames EmptyContextServices();
