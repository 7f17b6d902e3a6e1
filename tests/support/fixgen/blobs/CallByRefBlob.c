/* Opens "sub.vi" by its path relative to this VI's folder as a strictly
 * typed VI reference (Open VI Reference, a posted procedure), calls it by
 * reference with an input (the node's parameter table prepared for the
 * callee, laid down as the call site of this element while the callee
 * runs), closes the reference (Close Reference, posted too), prints what
 * came back and shuts the engine down. A posted procedure that does not
 * finish at once leaves the element asleep on the block's occurrence; its
 * handler queues the element again at the step that follows. */
#include "BlobLine.h"
#include "BlobSupport.h"
#include "BlobTexts.h"
#include "CallByRefLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

enum {
    kInput = 123,
    kTerminals = 2,
    kVIClass = 2,
    kOpenSelector = 3,
    kCloseSelector = 5,
    kPostLevel = 0,
    kStartedThroughTable = 0xFFFF,
    kCallerOnly = 0x00800000
};

/* Words of the posted block from the procedure's own (offset / 4). */
enum {
    kResultWord = 6,
    kErrSourceWord = 7,
    kByNameWord = 8,
    kPathWord = 9,
    kTypeMapWord = 12,
    kTypeIndexWord = 13,
    kAppWord = 14,
    kCallerWord = 15,
    kOpenOutWord = 16,
    kClassWord = 8,
    kRefWord = 9,
    kBlockWords = 17
};

/* The steps, for the line of a failure. */
enum { kStepSetUp = 1, kStepOpen, kStepPrepare, kStepCall, kStepClose };

typedef struct CallTable {
    ParamTable head; /* its first terminal */
    ParamTableTerminal more[kTerminals - 1];
} CallTable;

typedef uint32_t (*AllocOccurProc)(void);
typedef int32_t (*DeallocProc)(uint32_t cookie);
typedef void (*OccHdlrProc)(uintptr_t data);
typedef uint32_t (*AllocHandlerProc)(uint32_t occurrence, OccHdlrProc callback, uintptr_t data);
typedef void (*EnQRunQProc)(QElement* element);
typedef int32_t (*PostProc)(struct DSHeader* ds, ExecPostedProcPB* block, int32_t selector, int32_t level);
typedef int32_t (*PrepNativeCallProc)(uint32_t ref, struct DSHeader*** ds);
typedef int32_t (*FinishNativeCallProc)(uint32_t ref);
typedef int32_t (*PrepareCallProc)(uint32_t ref, struct DSHeader** callee, struct DSHeader* caller, ParamTable* calleeTable,
                                   ParamTable* nodeTable, uint8_t** inplaceMap, uint32_t* copyMask);

#define AT(ds, name, type) ZB_AT(ds, CALLBYREF_##name, type)

static uintptr_t Opened(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);
static uintptr_t Closed(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);

static uintptr_t* Words(struct DSHeader* ds) {
    return AT(ds, BLOCK, uintptr_t);
}

/* The first failure and its step. */
static void Fail(struct DSHeader* ds, int32_t step, int32_t err) {
    if (!*AT(ds, STATUS, int32_t)) {
        *AT(ds, STATUS, int32_t) = err;
        *AT(ds, STEP, int32_t) = step;
    }
}

/* The occurrence handler: the element back on its run queue. */
static void Wake(uintptr_t data) {
    ZB_SLOT(zb_code_end.table, EnQRunQ, EnQRunQProc)((QElement*)data);
}

/* Posts the procedure of the selector with the block as filled; next runs
 * now when it finished at once, else when the element is queued again. */
static uintptr_t PostThen(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table,
                          int32_t selector, ZBCodeProc next) {
    ExecPostedProcPB* block = (ExecPostedProcPB*)Words(ds);
    block->occurrence = *AT(ds, OCCURRENCE, uint32_t);
    block->handler = *AT(ds, HANDLER, uint32_t);
    block->element = qe;
    block->record = 0;
    __atomic_store_n(&qe->resume, (uintptr_t)next, __ATOMIC_RELAXED);
    if (ZB_SLOT(table, ExecPostedProcRec_Post, PostProc)(ds, block, selector, kPostLevel) == 0)
        return next(ds, yield, qe, table);
    return 0;
}

static void TearDown(struct DSHeader* ds, const ZBCallbackTable* table) {
    if (*AT(ds, HANDLER, uint32_t))
        ZB_SLOT(table, DeallocOccurHdlr, DeallocProc)(*AT(ds, HANDLER, uint32_t));
    if (*AT(ds, OCCURRENCE, uint32_t))
        ZB_SLOT(table, DeallocOccur, DeallocProc)(*AT(ds, OCCURRENCE, uint32_t));
    if (*AT(ds, PATH, PathHandle))
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)(*AT(ds, PATH, PathHandle));
    if (Words(ds)[kErrSourceWord])
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)((void*)Words(ds)[kErrSourceWord]);
    Words(ds)[kErrSourceWord] = 0;
    *AT(ds, HANDLER, uint32_t) = 0;
    *AT(ds, OCCURRENCE, uint32_t) = 0;
    *AT(ds, PATH, PathHandle) = 0;
}

/* A switch rather than a table of texts: the code block holds no
 * relocated data. */
static const char* StepName(int32_t step) {
    switch (step) {
    case kStepSetUp:
        return "set-up";
    case kStepOpen:
        return "open";
    case kStepPrepare:
        return "prepare";
    case kStepCall:
        return "call";
    default:
        return "close";
    }
}

/* Prints the result, or the failing step with its error and the error's
 * source text. */
static uintptr_t Finish(struct DSHeader* ds, QElement* qe, const ZBCallbackTable* table) {
    int32_t const status = *AT(ds, STATUS, int32_t);
    TextHandle source = (TextHandle)Words(ds)[kErrSourceWord];
    Line text;
    text.used = 0;
    text.text[0] = 0;
    if (source && *source) {
        Append(&text, ": ");
        AppendBytes(&text, (*source)->str, (*source)->cnt);
    }
    if (status)
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix callbyref: %s failed with error %d%s",
                                               StepName(*AT(ds, STEP, int32_t)), status, text.text);
    else
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix callbyref: sub.vi returned %d for %d, call result %d",
                                               *AT(ds, OUTPUT, int32_t), *AT(ds, INPUT, int32_t),
                                               (int32_t)AT(ds, RESULT, uint32_t)[2]);
    TearDown(ds, table);
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}

/* Close Reference of the VI reference. */
static uintptr_t Close(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    uintptr_t* words = Words(ds);
    uint32_t const ref = *AT(ds, VIREF, uint32_t);
    if (!ref)
        return Finish(ds, qe, table);
    words[kResultWord] = 0;
    words[kClassWord] = kVIClass;
    words[kRefWord] = ref;
    return PostThen(ds, yield, qe, table, kCloseSelector, Closed);
}

static uintptr_t Closed(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    (void)yield;
    int32_t const err = (int32_t)Words(ds)[kResultWord];
    if (err)
        Fail(ds, kStepClose, err);
    *AT(ds, VIREF, uint32_t) = 0;
    return Finish(ds, qe, table);
}

static struct DSHeader* Callee(struct DSHeader* ds) {
    struct DSHeader** h = *AT(ds, CALLEE, struct DSHeader**);
    return h ? *h : 0;
}

/* The callee returned: the element's own call site back, the native call
 * ended. */
static uintptr_t Called(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    __atomic_store_n(&qe->callSite, *AT(ds, SAVEDSITE, void*), __ATOMIC_RELAXED);
    ZB_SLOT(table, VIRefFinishNativeCall, FinishNativeCallProc)(*AT(ds, VIREF, uint32_t));
    return Close(ds, yield, qe, table);
}

/* The node's table: the input and the output of this VI, both wired. */
static void FillNodeTable(struct DSHeader* ds) {
    CallTable* node = AT(ds, NODETABLE, CallTable);
    node->head.statistics = 0;
    node->head.vi = 0;
    node->head.nextNode = 0;
    node->head.flags = kCallerOnly | kStartedThroughTable;
    node->head.key = 0;
    node->head.tag = kParamTableTag;
    node->head.cell.result = AT(ds, RESULT, uint32_t);
    node->head.terminal[0].value = AT(ds, INPUT, int32_t);
    node->head.terminal[0].flags = 0;
    node->more[0].value = AT(ds, OUTPUT, int32_t);
    node->more[0].flags = 0;
}

static uintptr_t Call(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    uint32_t const ref = *AT(ds, VIREF, uint32_t);
    struct DSHeader*** callee = AT(ds, CALLEE, struct DSHeader**);
    int32_t err = ZB_SLOT(table, VIRefPrepNativeCall, PrepNativeCallProc)(ref, callee);
    if (err || !Callee(ds)) {
        Fail(ds, kStepPrepare, err ? err : -1);
        return Close(ds, yield, qe, table);
    }
    FillNodeTable(ds);
    err = ZB_SLOT(table, CBRPrepareCall, PrepareCallProc)(ref, *callee, ds, &AT(ds, CALLEETABLE, CallTable)->head,
                                                          &AT(ds, NODETABLE, CallTable)->head, 0, 0);
    if (err) {
        /* A refused call has ended its native call already. */
        Fail(ds, kStepCall, err);
        return Close(ds, yield, qe, table);
    }
    struct DSHeader* h = Callee(ds);
    *AT(ds, SAVEDSITE, void*) = __atomic_load_n(&qe->callSite, __ATOMIC_RELAXED);
    __atomic_store_n(&qe->callSite, (void*)AT(ds, CALLEETABLE, CallTable), __ATOMIC_RELAXED);
    __atomic_store_n(&qe->resume, (uintptr_t)Called, __ATOMIC_RELAXED);
    if (ZB_SLOT(table, VIEntrance, ZBEntranceProc)(qe, &h->viEntry) == 1)
        return ((ZBCodeProc)h->codeEntry)(h, yield, &h->viEntry.element, table);
    return 0;
}

static uintptr_t Opened(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    uintptr_t* words = Words(ds);
    int32_t const err = (int32_t)words[kResultWord];
    *AT(ds, VIREF, uint32_t) = (uint32_t)words[kOpenOutWord];
    if (err || !*AT(ds, VIREF, uint32_t)) {
        Fail(ds, kStepOpen, err ? err : -1);
        return Close(ds, yield, qe, table);
    }
    return Call(ds, yield, qe, table);
}

/* Open VI Reference by path, typed by the strict reference of this VI's
 * own datum, for the caller's application. */
static uintptr_t Open(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    static const char name[] = "sub.vi";
    uintptr_t* words = Words(ds);
    PathHandle* path = AT(ds, PATH, PathHandle);
    int32_t i;
    for (i = 0; i < kBlockWords; ++i)
        words[i] = 0;
    int32_t const err = ZB_SLOT(table, FTextToPath, TextToPathProc)(name, Length(name), path);
    if (err) {
        Fail(ds, kStepOpen, err);
        return Finish(ds, qe, table);
    }
    words[kByNameWord] = 0;
    words[kPathWord] = (uintptr_t)*path;
    words[kTypeMapWord] = (uintptr_t)ds->typeMap;
    words[kTypeIndexWord] = CALLBYREF_VIREF_TYPE;
    words[kAppWord] = 0xFFFFFFFFu;
    words[kCallerWord] = (uintptr_t)ds->vi;
    return PostThen(ds, yield, qe, table, kOpenSelector, Opened);
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    *AT(ds, STATUS, int32_t) = 0;
    *AT(ds, STEP, int32_t) = 0;
    *AT(ds, VIREF, uint32_t) = 0;
    *AT(ds, OUTPUT, int32_t) = 0;
    *AT(ds, INPUT, int32_t) = kInput;
    *AT(ds, OCCURRENCE, uint32_t) = ZB_SLOT(table, AllocOccur, AllocOccurProc)();
    if (*AT(ds, OCCURRENCE, uint32_t))
        *AT(ds, HANDLER, uint32_t) = ZB_SLOT(table, AllocThreadSafeOccurHdlr, AllocHandlerProc)(
            *AT(ds, OCCURRENCE, uint32_t), Wake, (uintptr_t)qe);
    if (!*AT(ds, HANDLER, uint32_t)) {
        Fail(ds, kStepSetUp, -1);
        return Finish(ds, qe, table);
    }
    return Open(ds, yield, qe, table);
}
