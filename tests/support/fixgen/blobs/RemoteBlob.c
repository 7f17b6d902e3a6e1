/* Reads the host and port of a second engine from "remote.cfg" beside
 * it ("host port"), opens an application reference there (Open
 * Application Reference, a posted procedure), opens "sumcall.vi" there by
 * its path as a strictly typed VI reference, calls it by reference with N
 * (the node's parameter table prepared for the callee, laid down as the
 * call site of this element while the call runs on the other engine),
 * closes both references, prints the Sum that came back and shuts this
 * engine down. A posted procedure that does not finish at once leaves the
 * element asleep on the block's occurrence; its handler queues the
 * element again at the step that follows. */
#include "BlobLine.h"
#include "BlobSupport.h"
#include "BlobTexts.h"
#include "RemoteLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

enum {
    kInput = 100,
    kTerminals = 2,
    kAppClass = 1,
    kVIClass = 2,
    kOpenSelector = 3,
    kCloseSelector = 5,
    kOpenAppSelector = 7,
    kPostLevel = 0,
    kStartedThroughTable = 0xFFFF,
    kCallerOnly = 0x00800000,
    kConfigBytes = 128,
    kEndOfFile = 4,
    kTimeLimit = 10000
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
    kMachineWord = 8,
    kPortWord = 9,
    kTimeLimitWord = 10,
    kAppOutWord = 11,
    kClassWord = 8,
    kRefWord = 9,
    kBlockWords = 17
};

/* The steps, for the line of a failure. */
enum { kStepSetUp = 1, kStepConfig, kStepOpenApp, kStepOpen, kStepPrepare, kStepCall, kStepClose, kStepCloseApp };

typedef struct CallTable {
    ParamTable head; /* its first terminal */
    ParamTableTerminal more[kTerminals - 1];
} CallTable;

typedef int32_t (*ReadTextProc)(uintptr_t refnumOrPath, int32_t pathFlag, void* position, int32_t* count,
                                int32_t lineFlag, int32_t convert, void* data, void* typeMap, int32_t typeIndex,
                                int32_t secondTypeIndex, uint32_t* refnumOut, int32_t flags, void* ds);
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

#define AT(ds, name, type) ZB_AT(ds, REMOTE_##name, type)

static uintptr_t Opened(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);
static uintptr_t AppOpened(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);
static uintptr_t AppClosed(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);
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
    if (*AT(ds, CONFIG, TextHandle))
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)(*AT(ds, CONFIG, TextHandle));
    *AT(ds, CONFIG, TextHandle) = 0;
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
    case kStepConfig:
        return "configuration";
    case kStepOpenApp:
        return "application open";
    case kStepOpen:
        return "open";
    case kStepPrepare:
        return "prepare";
    case kStepCall:
        return "call";
    case kStepCloseApp:
        return "application close";
    default:
        return "close";
    }
}

static void AppendNumber(Line* line, int32_t n) {
    char digits[12];
    int32_t at = 11;
    uint32_t u = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
    digits[at] = 0;
    do {
        digits[--at] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        digits[--at] = '-';
    Append(line, digits + at);
}

/* Prints the result, or the failing step with its error and the error's
 * source text. */
static uintptr_t Finish(struct DSHeader* ds, QElement* qe, const ZBCallbackTable* table) {
    int32_t const status = *AT(ds, STATUS, int32_t);
    TextHandle source = (TextHandle)Words(ds)[kErrSourceWord];
    Line text;
    text.used = 0;
    text.text[0] = 0;
    if (status) {
        Append(&text, StepName(*AT(ds, STEP, int32_t)));
        Append(&text, " failed with error ");
        AppendNumber(&text, status);
        if (source && *source) {
            Append(&text, ": ");
            AppendBytes(&text, (*source)->str, (*source)->cnt);
        }
    } else {
        Append(&text, "sumcall.vi returned Sum ");
        AppendNumber(&text, *AT(ds, OUTPUT, int32_t));
        Append(&text, " for N ");
        AppendNumber(&text, *AT(ds, INPUT, int32_t));
    }
    ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix remote: %s", text.text);
    TearDown(ds, table);
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}

/* Close Reference of the application reference. */
static uintptr_t CloseApp(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    uintptr_t* words = Words(ds);
    uint32_t const app = *AT(ds, APPREF, uint32_t);
    if (!app)
        return Finish(ds, qe, table);
    words[kResultWord] = 0;
    words[kClassWord] = kAppClass;
    words[kRefWord] = app;
    return PostThen(ds, yield, qe, table, kCloseSelector, AppClosed);
}

static uintptr_t AppClosed(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    (void)yield;
    int32_t const err = (int32_t)Words(ds)[kResultWord];
    if (err)
        Fail(ds, kStepCloseApp, err);
    *AT(ds, APPREF, uint32_t) = 0;
    return Finish(ds, qe, table);
}

/* Close Reference of the VI reference, then of the application's. */
static uintptr_t Close(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    uintptr_t* words = Words(ds);
    uint32_t const ref = *AT(ds, VIREF, uint32_t);
    if (!ref)
        return CloseApp(ds, yield, qe, table);
    words[kResultWord] = 0;
    words[kClassWord] = kVIClass;
    words[kRefWord] = ref;
    return PostThen(ds, yield, qe, table, kCloseSelector, Closed);
}

static uintptr_t Closed(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    int32_t const err = (int32_t)Words(ds)[kResultWord];
    if (err)
        Fail(ds, kStepClose, err);
    *AT(ds, VIREF, uint32_t) = 0;
    return CloseApp(ds, yield, qe, table);
}

static struct DSHeader* Callee(struct DSHeader* ds) {
    struct DSHeader** h = *AT(ds, CALLEE, struct DSHeader**);
    return h ? *h : 0;
}

/* The call came back: the element's own call site back, the native call
 * ended. */
static uintptr_t Called(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    __atomic_store_n(&qe->callSite, *AT(ds, SAVEDSITE, void*), __ATOMIC_RELAXED);
    ZB_SLOT(table, VIRefFinishNativeCall, FinishNativeCallProc)(*AT(ds, VIREF, uint32_t));
    return Close(ds, yield, qe, table);
}

/* The node's table: N and Sum of this VI, both wired. */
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

/* Open VI Reference of "sumcall.vi" by its path on the other engine,
 * typed by the strict reference of this VI's own datum. */
static uintptr_t Open(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    static const char name[] = "/c/vis/sumcall.vi";
    uintptr_t* words = Words(ds);
    PathHandle* path = AT(ds, PATH, PathHandle);
    int32_t const err = ZB_SLOT(table, FTextToPath, TextToPathProc)(name, Length(name), path);
    if (err) {
        Fail(ds, kStepOpen, err);
        return Close(ds, yield, qe, table);
    }
    words[kResultWord] = 0;
    words[kErrSourceWord] = 0;
    words[kByNameWord] = 0;
    words[kPathWord] = (uintptr_t)*path;
    words[10] = 0;
    words[11] = 0;
    words[kTypeMapWord] = (uintptr_t)ds->typeMap;
    words[kTypeIndexWord] = REMOTE_VIREF_TYPE;
    words[kAppWord] = *AT(ds, APPREF, uint32_t);
    words[kCallerWord] = (uintptr_t)ds->vi;
    words[kOpenOutWord] = 0;
    return PostThen(ds, yield, qe, table, kOpenSelector, Opened);
}

static uintptr_t AppOpened(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    uintptr_t* words = Words(ds);
    int32_t const err = (int32_t)words[kResultWord];
    *AT(ds, APPREF, uint32_t) = (uint32_t)words[kAppOutWord];
    if (err || !*AT(ds, APPREF, uint32_t)) {
        Fail(ds, kStepOpenApp, err ? err : -1);
        return Close(ds, yield, qe, table);
    }
    return Open(ds, yield, qe, table);
}

/* The configuration's text cut to its host; the port after it. 0 when
 * either is missing. */
static int32_t ParseConfig(TextHandle config, uint32_t* port) {
    int32_t n = config && *config ? (*config)->cnt : 0;
    int32_t host = 0, at;
    uint32_t value = 0;
    while (host < n && (*config)->str[host] != ' ' && (*config)->str[host] != '\n')
        ++host;
    at = host;
    while (at < n && (*config)->str[at] == ' ')
        ++at;
    if (host == 0 || at >= n || (*config)->str[at] < '0' || (*config)->str[at] > '9')
        return 0;
    while (at < n && (*config)->str[at] >= '0' && (*config)->str[at] <= '9' && value <= 65535u)
        value = value * 10u + (uint32_t)((*config)->str[at++] - '0');
    if (value == 0 || value > 65535u)
        return 0;
    (*config)->cnt = host;
    *port = value;
    return host;
}

/* Open Application Reference of the configured machine and port. */
static uintptr_t OpenApp(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    static const char name[] = "/c/vis/remote.cfg";
    uintptr_t* words = Words(ds);
    PathHandle* path = AT(ds, PATH, PathHandle);
    TextHandle* config = AT(ds, CONFIG, TextHandle);
    int32_t count = kConfigBytes;
    uint32_t port = 0;
    int32_t i;
    for (i = 0; i < kBlockWords; ++i)
        words[i] = 0;
    int32_t err = ZB_SLOT(table, FTextToPath, TextToPathProc)(name, Length(name), path);
    if (!err)
        err = ZB_SLOT(table, FPReadText, ReadTextProc)((uintptr_t)*path, 1, 0, &count, 0, 0, config, 0, 0, 0, 0, 0,
                                                      ds->dataSpace);
    if (err == kEndOfFile)
        err = 0;
    if (!err && !ParseConfig(*config, &port))
        err = 1;
    if (*path)
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)(*path);
    *path = 0;
    if (err) {
        Fail(ds, kStepConfig, err);
        return Finish(ds, qe, table);
    }
    words[kMachineWord] = (uintptr_t)*config;
    words[kPortWord] = port;
    words[kTimeLimitWord] = kTimeLimit;
    return PostThen(ds, yield, qe, table, kOpenAppSelector, AppOpened);
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    *AT(ds, STATUS, int32_t) = 0;
    *AT(ds, STEP, int32_t) = 0;
    *AT(ds, VIREF, uint32_t) = 0;
    *AT(ds, APPREF, uint32_t) = 0;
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
    return OpenApp(ds, yield, qe, table);
}
