/* A user event, a registration for it and an event structure with a 1 s
 * time-out. The poster is the data space's clump element, queued on the
 * standard execution system while the VI prefers another: it posts 1 to
 * 100 and ends. The structure is the VI's own element: it waits on its
 * occurrence (a thread-safe handler puts the element back on its run queue
 * when the occurrence fires, or when it fires at the time-out), handles the
 * pending events one by one and, once all 100 came, the time-out that
 * follows the last. Both paths join the VI's element, which prints the
 * count, the sum and the time-outs, frees everything and shuts the engine
 * down. */
#include "BlobSupport.h"
#include "EventsLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

enum {
    kPosts = 100,
    kTimeoutMs = 1000,
    kMostTimeouts = 5,
    kStandardClass = 1, /* the poster's execution system */
    kPaths = 2,
    kUserEventType = 1000,
    kUserEventSource = 25,
    kTimeoutType = 0x40000001,
    kTimeoutCase = 0,
    kUserEventCase = 1,
    kCases = 2,
};

typedef struct EventCase {
    int32_t result;
    uint32_t unused1, unused2;
    uint32_t source, type, flags, uid, unused7, dynamic;
} EventCase;

typedef struct CaseTable {
    int32_t count;
    EventCase cases[kCases];
} CaseTable;
typedef CaseTable** CaseTableHandle;

typedef struct NodeInfo {
    uint32_t occurrence;
    CaseTableHandle caseTable;
} NodeInfo;

typedef struct NodeRecord {
    uint32_t words[3];
    void* panelHeap;
} NodeRecord;

typedef struct NodeContext {
    uint32_t words[5];
    void* hook;
    void* hookArg;
} NodeContext;

/* The registration's record: its header, then its entries where they
 * align. */
typedef struct RegEntry {
    uint32_t type, source, cls, options;
    void* typeMap;
    int32_t valueTypeIndex;
    void* valueType;
    void* value; /* with no value type, the refnum itself */
    void* previous;
    uint32_t callbackVI;
    int32_t paramTypeIndex; /* -1: no user parameter */
    void* paramType;
    void* paramData;
    int32_t paramCopied;
    void* extra;
    char* name;
} RegEntry;

typedef struct RegInfo {
    int32_t queue, owner, count;
    RegEntry entries[1];
} RegInfo;
typedef RegInfo** RegInfoHandle;

/* The posted value of a fired user event, after the common record. */
typedef struct UserEventData {
    void* heap;
    uint32_t uid, unused, flags, dispatch;
    uintptr_t callback;
    void* cbarg;
    uint32_t seqNum, source, type, time, ref;
    void* data;
} UserEventData;

typedef void* (*NewHClrProc)(uint32_t size);
typedef int32_t (*DisposeProc)(void* h);
typedef uint32_t (*MilliSecsProc)(void);
typedef uint32_t (*AllocOccurProc)(void);
typedef int32_t (*DeallocProc)(uint32_t cookie);
typedef void (*OccHdlrProc)(uintptr_t data);
typedef uint32_t (*AllocHandlerProc)(uint32_t occurrence, OccHdlrProc callback, uintptr_t data);
typedef int32_t (*OnOccurrenceProc)(uint32_t handler, int32_t ignorePrevious);
typedef int32_t (*OccurAtTimeProc)(uint32_t occurrence, uint32_t time);
typedef void (*EnQRunQProc)(QElement* element);
typedef uint32_t (*UserEventCreateProc)(void* typeMap, int32_t index);
typedef int32_t (*UserEventDestroyProc)(uint32_t refnum);
typedef int32_t (*UserEventPostProc)(uint32_t refnum, void* typeMap, int32_t index, const void* data);
typedef RegInfoHandle (*AllocRegProc)(int32_t count, int32_t owner, uint32_t* refnum);
typedef int32_t (*RegisterProc)(void* caller, RegInfoHandle info, int32_t reg);
typedef int32_t (*FreeRegProc)(void* caller, uint32_t refnum, int32_t force, int32_t argument);
typedef void (*CheckRegProc)(int32_t count, const uint32_t* newRefs, uint32_t* currentRefs, uint32_t occurrence);
typedef int32_t (*NodeInitProc)(void* ignored, const NodeInfo* info, int32_t* queue, int32_t* busy, int32_t init);
typedef int32_t (*PendingProc)(int32_t* queue, int32_t count, const uint32_t* registrations, uint32_t* registration,
                               uint32_t* type, uint32_t* source, uint32_t* flags, uint32_t* ref);
typedef int32_t (*EventDataProc)(const NodeRecord* record, const NodeInfo* info, int32_t queue, UserEventData** data,
                                 int32_t dynamic, uint32_t timeoutHandler);
typedef int32_t (*DoneProc)(int32_t queue, NodeContext* context, uintptr_t a, uintptr_t b, uintptr_t c,
                            QElement** waiting, int32_t skipHook);

#define AT(ds, name, type) ZB_AT(ds, EVENTS_##name, type)

static uintptr_t Handle(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);

/* The first error of either path, kept. */
static void Fail(struct DSHeader* ds, int32_t err) {
    ZBKeepFirstError(AT(ds, STATUS, int32_t), err);
}

static NodeInfo Node(struct DSHeader* ds) {
    NodeInfo info = {*AT(ds, OCCURRENCE, uint32_t), *AT(ds, CASES, CaseTableHandle)};
    return info;
}

/* The occurrence handler: the structure's element back on its run queue. */
static void Wake(uintptr_t data) {
    ZB_SLOT(zb_code_end.table, EnQRunQ, EnQRunQProc)((QElement*)data);
}

static CaseTableHandle NewCases(const ZBCallbackTable* table) {
    CaseTableHandle h = (CaseTableHandle)ZB_SLOT(table, DSNewHClr, NewHClrProc)((uint32_t)sizeof(CaseTable));
    if (!h)
        return h;
    (*h)->count = kCases;
    EventCase* timeout = &(*h)->cases[0];
    timeout->result = kTimeoutCase;
    timeout->type = kTimeoutType;
    timeout->flags = 1;
    EventCase* user = &(*h)->cases[1];
    user->result = kUserEventCase;
    user->source = kUserEventSource;
    user->type = kUserEventType;
    user->dynamic = 1;
    return h;
}

/* The user event, its registration and the structure's queue and occurrence. */
static int32_t SetUp(struct DSHeader* ds, QElement* qe, const ZBCallbackTable* table) {
    uint32_t* event = AT(ds, USEREVENT, uint32_t);
    uint32_t* reg = AT(ds, REGISTRATION, uint32_t);
    *event = ZB_SLOT(table, UserEventCreate, UserEventCreateProc)(ds->typeMap, EVENTS_VALUE_TYPE);
    if (!*event)
        return -1;
    RegInfoHandle info = ZB_SLOT(table, DynEventAllocRegInfo, AllocRegProc)(1, 0, reg);
    if (!info)
        return -2;
    RegEntry* entry = &(*info)->entries[0];
    entry->type = kUserEventType;
    entry->source = kUserEventSource;
    entry->typeMap = ds->typeMap;
    entry->value = (void*)(uintptr_t)*event;
    entry->paramTypeIndex = -1;
    int32_t err = ZB_SLOT(table, DynEventRegister, RegisterProc)(ds->dataSpace, info, 1);
    if (err)
        return err;
    *AT(ds, CASES, CaseTableHandle) = NewCases(table);
    *AT(ds, OCCURRENCE, uint32_t) = ZB_SLOT(table, AllocOccur, AllocOccurProc)();
    NodeInfo const node = Node(ds);
    if (!node.caseTable || !node.occurrence)
        return -3;
    err = ZB_SLOT(table, EventNodeRTInit, NodeInitProc)(0, &node, AT(ds, QUEUE, int32_t), AT(ds, BUSY, int32_t), 1);
    if (err)
        return err;
    ZB_SLOT(table, DynEventCheckRegInfo, CheckRegProc)(1, reg, AT(ds, WIRED, uint32_t), node.occurrence);
    *AT(ds, HANDLER, uint32_t) =
        ZB_SLOT(table, AllocThreadSafeOccurHdlr, AllocHandlerProc)(node.occurrence, Wake, (uintptr_t)qe);
    return *AT(ds, HANDLER, uint32_t) ? 0 : -4;
}

static void TearDown(struct DSHeader* ds, const ZBCallbackTable* table) {
    NodeInfo const node = Node(ds);
    uint32_t const none = 0;
    if (node.caseTable && node.occurrence)
        ZB_SLOT(table, EventNodeRTInit, NodeInitProc)(0, &node, AT(ds, QUEUE, int32_t), AT(ds, BUSY, int32_t), 0);
    if (node.occurrence)
        ZB_SLOT(table, DynEventCheckRegInfo, CheckRegProc)(1, &none, AT(ds, WIRED, uint32_t), node.occurrence);
    if (*AT(ds, REGISTRATION, uint32_t))
        ZB_SLOT(table, DynEventFreeRegInfo, FreeRegProc)(ds->dataSpace, *AT(ds, REGISTRATION, uint32_t), 1, 0);
    if (*AT(ds, USEREVENT, uint32_t))
        ZB_SLOT(table, UserEventDestroy, UserEventDestroyProc)(*AT(ds, USEREVENT, uint32_t));
    if (*AT(ds, HANDLER, uint32_t))
        ZB_SLOT(table, DeallocOccurHdlr, DeallocProc)(*AT(ds, HANDLER, uint32_t));
    if (node.occurrence)
        ZB_SLOT(table, DeallocOccur, DeallocProc)(node.occurrence);
    if (node.caseTable)
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)(node.caseTable);
}

static uintptr_t Finish(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    (void)yield;
    TearDown(ds, table);
    int32_t const status = *AT(ds, STATUS, int32_t);
    if (status)
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix events: error %d", status);
    else
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix events: count %d, sum %d, timeouts %d after the last post",
                                               *AT(ds, COUNT, int32_t), *AT(ds, SUM, int32_t),
                                               *AT(ds, TIMEOUTS, int32_t));
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}

/* A path ends at the VI's element; the last to arrive goes on with it. */
static uintptr_t Join(struct DSHeader* ds, QElement* current, const ZBCallbackTable* table) {
    return ZBJoin(*AT(ds, TOP, QElement*), current, table, Finish);
}

static uintptr_t Post(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    (void)yield;
    uint32_t const event = *AT(ds, USEREVENT, uint32_t);
    for (int32_t value = 1; value <= kPosts; ++value) {
        int32_t const err = ZB_SLOT(table, UserEventPost, UserEventPostProc)(event, ds->typeMap, EVENTS_VALUE_TYPE,
                                                                             &value);
        if (err) {
            Fail(ds, err);
            break;
        }
    }
    return Join(ds, qe, table);
}

/* Parks the element until its occurrence fires, at the latest at the
 * deadline: the code returns to the kernel and the handler queues the
 * element again at Handle. */
static uintptr_t Wait(struct DSHeader* ds, QElement* qe, const ZBCallbackTable* table) {
    uint32_t const occurrence = *AT(ds, OCCURRENCE, uint32_t);
    __atomic_store_n(&qe->resume, (uintptr_t)Handle, __ATOMIC_RELAXED);
    ZB_SLOT(table, OccurAtTime, OccurAtTimeProc)(occurrence, *AT(ds, DEADLINE, uint32_t));
    int32_t const err = ZB_SLOT(table, OnOccurrence, OnOccurrenceProc)(*AT(ds, HANDLER, uint32_t), 0);
    if (err) {
        Fail(ds, err);
        return Join(ds, qe, table);
    }
    return 0;
}

static void Arm(struct DSHeader* ds, const ZBCallbackTable* table) {
    *AT(ds, DEADLINE, uint32_t) = ZB_SLOT(table, MilliSecs, MilliSecsProc)() + kTimeoutMs;
}

/* Every pending event, then the time-out when the deadline passed; a wake
 * before it with nothing pending waits again. */
static uintptr_t Handle(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    (void)yield;
    NodeRecord const record = {{0, 0, 0}, 0};
    NodeInfo const node = Node(ds);
    uint32_t const* reg = AT(ds, REGISTRATION, uint32_t);
    for (;;) {
        int32_t queue = *AT(ds, QUEUE, int32_t);
        uint32_t from = 0, type = 0, source = 0, flags = 0, ref = 0;
        int32_t const dynamic = ZB_SLOT(table, GetPendingEventRTInfo, PendingProc)(&queue, 1, reg, &from, &type,
                                                                                   &source, &flags, &ref);
        int const pending = type != 0 || source != 0;
        if (!pending && (int32_t)(ZB_SLOT(table, MilliSecs, MilliSecsProc)() - *AT(ds, DEADLINE, uint32_t)) < 0)
            return Wait(ds, qe, table);
        UserEventData* data = 0;
        int32_t const chosen =
            ZB_SLOT(table, GetEventRTData, EventDataProc)(&record, &node, queue, &data, dynamic != 0, 0);
        if (chosen == kTimeoutCase) {
            if (*AT(ds, COUNT, int32_t) == kPosts) {
                ++*AT(ds, TIMEOUTS, int32_t);
                return Join(ds, qe, table);
            }
            /* A time-out before the last post, of a poster held up: waited through, a few times. */
            if (++*AT(ds, EARLY, int32_t) >= kMostTimeouts) {
                Fail(ds, -6);
                return Join(ds, qe, table);
            }
            Arm(ds, table);
            continue;
        }
        if (chosen == kUserEventCase && data && data->data) {
            ++*AT(ds, COUNT, int32_t);
            *AT(ds, SUM, int32_t) += *(const int32_t*)data->data;
        } else {
            Fail(ds, chosen);
        }
        if (pending) {
            NodeContext context = {{0, 0, 0, 0, 0}, 0, 0};
            QElement* waiting = 0;
            ZB_SLOT(table, EventNodeDoneProcessing, DoneProc)(queue, &context, 0, 0, 0, &waiting, 1);
        }
        if (*AT(ds, STATUS, int32_t))
            return Join(ds, qe, table);
        Arm(ds, table);
    }
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    int32_t const err = ds->cloneCount < 1 ? -5 : SetUp(ds, qe, table);
    if (err) {
        Fail(ds, err);
        return Finish(ds, yield, qe, table);
    }
    *AT(ds, TOP, QElement*) = qe;
    __atomic_store_n(&qe->shortCount, kPaths, __ATOMIC_RELAXED);
    Arm(ds, table);
    QElement* poster = &ds->clones[0];
    __atomic_store_n(&poster->resume, (uintptr_t)Post, __ATOMIC_RELAXED);
    ZB_SLOT(table, CondSchedClmp, ZBJoinProc)(poster, kStandardClass, 1, qe);
    return Wait(ds, qe, table);
}
