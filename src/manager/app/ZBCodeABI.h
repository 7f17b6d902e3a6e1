/* The records that compiled code and the engine share: the per-thread
 * execution context, queue elements, prioritised queues, the VI-entry record,
 * the data-space header with the information record that follows it, the
 * front-panel data records and fake handles, the callback table, code
 * procedures and the code block's header and code-end record. Compiled
 * code is handed a header, an element, the address of a yield countdown and
 * the callback table and reaches everything else by field.
 *
 * Fields keep their order and meaning on every build; a field that holds an
 * address is pointer-sized, every other field keeps its width. On the 32-bit
 * build the records have their fixed sizes and offsets (ZBCodeABI.cpp checks
 * them); elsewhere sizes and offsets come from sizeof and offsetof. Records
 * are in the machine's own byte order. Words marked reserved belong to the
 * code generator.
 *
 * Plain C (C11 or C++), so that compiled code builds against it too. */
#ifndef ZB_MANAGER_APP_ZBCODEABI_H
#define ZB_MANAGER_APP_ZBCODEABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct DSHeader;
struct PrEQ;
struct ThEventRec;
struct ThMutexRec;
struct THTHREADREC;

/* Record tags: four characters, the first in the high byte. */
#define ZB_ABI_TAG(a, b, c, d) \
    ((uint32_t)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))
static const uint32_t kExecContextTag = ZB_ABI_TAG('E', 'C', 'T', 'X');
static const uint32_t kExecQTag = ZB_ABI_TAG('E', 'X', 'E', 'Q');
static const uint32_t kPrEQTag = ZB_ABI_TAG('P', 'R', 'E', 'Q');
static const uint32_t kVIEntryTag = ZB_ABI_TAG('V', 'E', 'N', 'T');
static const uint32_t kDataSpaceTag = ZB_ABI_TAG('D', 'A', 'T', 'A');
static const uint32_t kFakeHandleTag = ZB_ABI_TAG('F', 'A', 'K', 'E');
static const uint32_t kParamTableTag = ZB_ABI_TAG('P', 'T', 'A', 'B');

/* Levels of a queue; the highest is served first. */
enum { kExecQMaxLevels = 5 };

typedef struct QElement QElement;
typedef struct ExecContext ExecContext;
typedef struct DSHeader DSHeader;

/* One VI call in progress, linked through its first word. */
struct QElement {
    QElement* next; /* null while in no queue */
    void* callSite;           /* call-site record laid down by compiled code */
    struct DSHeader* ds;      /* its data space */
    uintptr_t resume;         /* where its code continues; 0: nothing to run */
    uint32_t reserved16;
    struct DSHeader* savedDS; /* kept by a busy subroutine entry */
    uintptr_t savedResume;
    ExecContext* owner;         /* the context that runs it or ran it last */
    ExecContext* callerContext; /* stored at VI entry */
    int32_t shortCount;         /* inputs still awaited */
    uint8_t level;              /* level it is linked at; 0 while unlinked */
    uint8_t state;              /* 0 idle, 1 readied, 2-4 waiting, 5, 6 busy callee */
    uint8_t abort;              /* 1 while its data space is being reset */
    uint8_t mark;               /* reserved; the reservation walk's mark in the top element */
    int32_t runStage;
    int32_t index; /* 1 top element, 2 VI-entry element, 3... clones */
    int32_t holdCount;
};

/* The call-site record compiled code lays down for a call in progress
 * (QElement.callSite). */
typedef struct VICallSite {
    uint32_t reserved0;
    void* callee;   /* the callee VI; the engine fills it when it and word6 are 0 */
    uint32_t reserved8;
    uint32_t flags; /* kCallSite... */
    int32_t node;   /* handed to the caller's ErrorStop when a busy callee is redirected */
    uint32_t reserved20;
    uint32_t word6;
} VICallSite;

/* Flags of a call site. */
static const uint32_t kCallSiteWaitingToEnter = 0x800000; /* cleared on entry abort, exit and reset */
static const uint32_t kCallSiteOtherInstance = 0x4000000;  /* another instance may serve a busy callee */
static const uint32_t kCallSiteNoFastEntry = 0x10000;      /* this value or more */

typedef struct ExecQLevel {
    QElement* head;
    QElement* tail;
} ExecQLevel;

/* A prioritised queue of elements: first in, first out within a level. */
typedef struct ExecQ {
    uint32_t tag; /* kExecQTag */
    int32_t levels; /* 1 to 5 */
    int32_t count;
    ExecQLevel level[kExecQMaxLevels];
} ExecQ;

/* The execution context of one thread. */
struct ExecContext {
    uint32_t tag;            /* kExecContextTag */
    struct PrEQ* runQueue;   /* the run queue of its system */
    int32_t system;          /* its execution-system number */
    int32_t execClass;       /* 0 to 5, or 128000 for lent and extra contexts */
    QElement* current;       /* the element being run */
    QElement* subrCaller;    /* outermost caller while subroutines run inline */
    uint32_t yieldCountdown; /* compiled code returns to the kernel at 0 */
    struct THTHREADREC* thread;
    int32_t running;     /* 1 while its thread is inside the kernel loop */
    int32_t keepRunning; /* cleared to stop the thread */
    uint32_t reserved40;
    uint32_t reserved44;
    uint32_t traceFlags;  /* bit 0 profiling, bit 1 tracing */
    int32_t priority;     /* thread priority level 0 to 4 */
    int32_t threadGroup;  /* occurrence thread group it serves */
    uint32_t* info;       /* per-context information word */
    int32_t index;        /* its place in the context table */
    int32_t nextFree;     /* the following free lent context (an index) */
    QElement* syncTarget; /* the element a synchronous run waits for */
    int32_t errorWord;
    uint32_t reserved80;
    void* externalCall;
    int32_t start;    /* set when the thread may begin */
    int32_t handleOS; /* passed to the message pump */
    struct ThEventRec* wakeEvent;
    uint32_t filter; /* data-space filter key; 0 takes any element */
};

/* How callers enter and leave a VI. */
typedef struct VIEntry {
    struct ThMutexRec* dsRights; /* the data-space mutex */
    uint32_t reserved4;
    union {
        ExecQ* queue;       /* callers waiting to enter */
        uint32_t* lockWord; /* instead, for VIs that run only as subroutines */
    } waiting;
    QElement* owner; /* the caller's element holding the VI; null when free */
    QElement element; /* index 2 */
    struct PrEQ* runQueue; /* of the current caller */
    uint32_t tag;          /* kVIEntryTag */
} VIEntry;

/* The header at the start of every data space. */
struct DSHeader {
    void* codePtrs;       /* the code-procedure table */
    void* dataSpace;      /* the owning DataSpace record */
    void* vi;             /* the owning VirtualInstrument */
    void* frontPanel;
    void* nextDataSpace;  /* the next DataSpace of the same VI */
    uint32_t verifier;    /* kDataSpaceTag */
    uint8_t panelActive;
    uint8_t pendingStart;
    uint8_t retryRequested;
    uint8_t callSiteFlagged;
    uint8_t panelOptions;
    uint8_t panelTestPending;
    uint8_t callerHolds;
    uint8_t initialized;
    uint8_t startedFromTop;
    uint8_t panelActivity[3];
    uint8_t deallocWanted;
    uint8_t patchingDisabled;
    uint8_t debugFlags;
    uint8_t panelService;
    uint8_t resetMarker;
    uint8_t resetState;
    uint8_t panelNotify;
    uint8_t threaded;
    uint8_t runningMark;
    uint8_t list1Used;
    uint8_t list3Used;
    uint8_t lockWordOption;
    uint8_t ownPriority;
    uint8_t priority; /* effective (inherited) priority */
    uint8_t execClass; /* 0 to 5, or 0xFF: same as caller */
    uint8_t reserved51;
    int32_t execSystem;
    int32_t* priorityRow; /* the systems of the effective priority, by class */
    VIEntry viEntry;
    QElement topElement; /* index 1 */
    uint32_t runCounter;
    void* paramTable;
    void* profileRecord;
    void* globalAccessList;
    uint32_t reserved212;
    void* completionRecord;
    void* linkedDataSpace;
    void* parallelOwner;
    void* viPath;
    ExecQ* waitQueue; /* one level */
    uint32_t* highlightTable;
    void* probeList;
    int32_t tableDCount;
    void* tableD;
    int32_t tableACount;
    void* tableA;
    int32_t tableBCount;
    void* tableB;
    int32_t cloneCount;
    QElement* clones;
    int32_t byteTableCount;
    uint8_t* byteTable;
    uint32_t reserved284;
    uint32_t reserved288;
    uint32_t reserved292;
    int32_t dcoCount;
    int32_t dcoTableOffset; /* from the header; 0 when there is none */
    void* callerDataSpace;
    uint32_t initWord308;
    uintptr_t codeEntry;
    uintptr_t codeBase; /* 0 when the VI has no code */
    int32_t reservationCount;
    uint32_t occurrence;
    QElement* runEndWaiter;
    uint32_t reserved332;
    void* cleanupTable;
    uint32_t infoWord168;
    uint32_t infoDataOffset;
    uint32_t uniqueId;
    struct PrEQ** elementRunQueues; /* entry n - 1 for the element of index n */
    uint32_t traceRunCount;
    void* afterProbes;
    void* afterProbeData;
    void* typeMap; /* the data space's DSTM */
    uint32_t filterKey;
};

/* What the code generator lays down after the header: counts, type-map
 * indices and the data offsets they resolve to, and code offsets. */
typedef struct DSInfo {
    int32_t tableACount, tableAOffset, tableAIndex;
    int32_t tableDCount, tableDOffset, tableDIndex;
    int32_t dcoCount;
    int32_t dcoOffset, dcoIndex;
    int32_t cloneCount, cloneOffset, cloneIndex;
    int32_t paramTerminals;
    int32_t paramOffset, paramIndex;
    int32_t reserved60;
    int32_t tableEOffset, tableEIndex;
    int32_t list1Count, list1Offset;
    int32_t listsIndex;
    int32_t list2Count, list2Offset;
    int32_t list3Count, list3Offset;
    int32_t list4Count, list4Conditional, list4Offset;
    int32_t list5Count, list5Offset;
    int32_t cleared120, cleared124;
    int32_t list6Count, list6Offset;
    int32_t subDSPairs;
    int32_t callOffsetOffset, callOffsetIndex;
    int32_t byteTableCount, byteTableOffset, byteTableIndex;
    int32_t reserved160, reserved164;
    int32_t headerWord340;
    int32_t dataOffset172, dataIndex176;
    int32_t tableBCount, tableBOffset, tableBIndex;
    int32_t codeOffset, resumeOffset, retryOffset;
} DSInfo;

/* One entry of a data space's probe-point table (header tableD, entry 0
 * unused): where the wire's value lies and its type. 8 bytes on the 32-bit
 * build; the location word is pointer-sized elsewhere. */
typedef struct ProbePointEntry {
    uintptr_t location; /* 0: no value; kProbePointIndirect; the low 30 bits an offset */
    int32_t type;       /* index in the data space's DSTM; negative: none */
} ProbePointEntry;
static const uint32_t kProbePointIndirect = 0x40000000; /* the offset holds a pointer to the value */
static const uint32_t kProbePointOffsetMask = 0x3FFFFFFF;

/* One front-panel data object. */
typedef struct DCORecord {
    uint16_t reserved0;
    uint16_t flags; /* 0x400: a connector terminal, its index in the low 5 bits */
    uint8_t reserved4[3];
    int8_t terminal;
    int32_t dataOffset;
    int32_t dataIndex;
    int32_t eltOffset;
    uint8_t reserved20;
    uint8_t panelActive;
    uint8_t refreshOnResume;
    uint8_t reserved23;
    int32_t valueOffset;
    int32_t reserved28;
    int32_t pointerSlot;
    int32_t reserved36;
    int32_t reserved40;
    uint8_t copyRoutine;
    uint8_t reserved45[2];
    uint8_t copyFlags; /* 0x08: not copied to its operator */
    int32_t reserved48[3];
} DCORecord;

/* The head of a front-panel data object's transfer record: its value slots
 * (panel, default, transfer, previous panel value, ...) follow, each at the
 * first offset after the one before aligned for the value type. */
typedef struct DCOTransferRecord {
    uint8_t newForDiagram;   /* a value that diagram-side readers have not read */
    uint8_t pendingForPanel; /* a value that the panel side has not taken */
    uint8_t updateOwed;      /* a value came by a fast path that queued no update */
    uint8_t notifyFlags;     /* 0x1 local panel not notified, 0x4 a remote panel observes */
    struct ThMutexRec* mutex;
    uint8_t spare;
    uint8_t neverCompare; /* every write counts as a change */
} DCOTransferRecord;

/* A chart's history ring: the buffer's first int32 is its capacity. */
typedef struct ZBChartRing {
    int32_t total;
    int32_t filled;
    int32_t next;
    void* buffer; /* a handle */
} ZBChartRing;

/* The record of one chart of a front-panel data object: the history, and
 * the pending ring that compiled code appends to under the mutex. */
typedef struct ProtectedStripChartRec {
    ZBChartRing history;
    int32_t sampleSize;
    int16_t chartKind; /* 1 vector charts */
    uint16_t dataOffset; /* of the samples in a ring buffer */
    struct ThMutexRec* mutex;
    ZBChartRing pending;
} ProtectedStripChartRec;

/* One record of a data space's front-panel update queue, and one entry of
 * the update batch (compared as a whole). */
typedef struct UpdateQueueRecord {
    void* dataSpace;
    int32_t kind;
    uint32_t a; /* the object index of an object update */
    uint32_t b; /* the element index of a synchronisation */
} UpdateQueueRecord;

typedef struct DCOUpdateBatchEntry {
    void* dataSpace;
    void* vi;
} DCOUpdateBatchEntry;

/* A terminal of a parameter table: the address of its value and how the
 * value is passed. The flag bits have two uses, named in
 * exec/dataspace/CallParamTable.h: a data space's call table, and the table
 * a call by reference passes. */
typedef struct ParamTableTerminal {
    void* value;
    uint32_t flags;
} ParamTableTerminal;

/* The parameter table of a data space, through which a call by reference
 * passes its terminals; one terminal record per connector terminal. */
typedef struct ParamTable {
    void* statistics; /* the profiling statistics while profiling is on */
    void* vi;
    void* nextNode; /* the next profiling node; the next table of the owning data space */
    uint32_t flags; /* 0x08000000 copy the values; 0x00800000 cleared in a callee's copy; 0x00100000; low half 0xFFFF when started through the table */
    uint32_t key;   /* by which debug commands find the table */
    uint32_t tag;   /* kParamTableTag */
    union {
        uint32_t mismatch; /* a data space's table: the connector pane has another terminal count than it was built for */
        uint32_t* result;  /* a node's table: the call-result cell (VI reference, unused, MgErr) */
    } cell;
    ParamTableTerminal terminal[1];
} ParamTable;

/* A block that code reaches like a handle: its first word is the aligned
 * data pointer. */
typedef struct FakeHandle {
    void* data;
    struct FakeHandle* self;
    uint32_t tag; /* kFakeHandleTag */
    void* raw;    /* the cleared allocation */
    int32_t size;
    int32_t alignment; /* a power of two; 0 while unallocated */
    int32_t allocSize; /* size plus alignment */
} FakeHandle;

/* The library of a call-library node whose path is known only at run time,
 * in the calling data space: null words while none is bound. */
typedef struct DynLibRecord {
    void* function;
    void* callback[3]; /* called after the load, before the unload, resolved only */
    void* saveFlag;    /* the library's "SetZBRTTLSIndex", or null */
    int32_t instanceData; /* handed to the callbacks by address */
    void* path;           /* Path_t** of the bound library */
    void* library;        /* its module */
} DynLibRecord;

/* The names of such a node, in the calling data space: the byte offset of its
 * record from the header, then long-string handles of the function's name
 * and the three callbacks' names. */
typedef struct DynLibNameTable {
    uintptr_t recordOffset;
    void* name[4];
} DynLibNameTable;

/* A call site of a subVI in the calling data space: the subVI's data space
 * (that of the call site's clone for a reentrant subVI; null while
 * unlinked), then the call site's object id in the caller. */
typedef struct SubVICallSite {
    void* dataSpace;
    int32_t objId;
} SubVICallSite;

/* A plug-in display object in the calling data space: its names (long-string
 * handles of the library path and of the binding entry point), and its
 * binding: whether it was tried, the code entry point it gave (null while
 * none), and the error of the first try, which later calls answer. */
typedef struct PlugInDDONames {
    void* libraryPath;
    void* entryName;
} PlugInDDONames;

typedef struct PlugInDDOBinding {
    uint8_t tried;
    void* entry;
    int32_t error;
} PlugInDDOBinding;

/* The block compiled code hands a procedure it posts to the user-interface
 * thread: the occurrence fired when the procedure has finished, the handler
 * its element sleeps on, the element, the posted record (filled in by the
 * engine); the procedure's own words follow, each pointer-sized. */
typedef struct ExecPostedProcPB {
    uintptr_t occurrence;
    uintptr_t handler;
    QElement* element;
    struct ExecPostedProcRec* record;
} ExecPostedProcPB;

/* The error cluster of VIs: status (1 error, 0 none: a nonzero code is then
 * a warning), code, source (a long-string handle, null until first set). */
typedef struct ErrorIOClust {
    uint8_t status;
    int32_t code;
    struct LStr** source;
} ErrorIOClust;
typedef ErrorIOClust ZBErrorCluster;

/* The parameter record of a timed loop; the engine uses the four fields
 * named, the rest belongs to the alarms library. */
typedef struct ZBTimedLoopParams {
    uint32_t reserved0[21];
    struct LStr** alarmName;
    uint32_t reserved88[12];
    ZBErrorCluster error;
    struct LStr** primaryKind;   /* decimal text */
    struct LStr** secondaryKind; /* decimal text */
} ZBTimedLoopParams;

/* The data-node record of a timed structure. */
typedef struct ZBTimedDataNode {
    uint32_t reserved0[22];
    uint32_t words[11]; /* copied as they are */
    uint32_t reserved132;
    uint8_t ownsHandle;
    uint8_t reserved137[3];
    uint32_t word140;
    int32_t** handle; /* first word: its element count */
} ZBTimedDataNode;

/* The status block of a traditional GPIB call: the driver's error (word
 * 0), the transfer count (2), a byte count (8) and the status word (11). */
enum { kZBGpibErrorWord = 0, kZBGpibCountWord = 2, kZBGpibByteCountWord = 8, kZBGpibStatusWord = 11 };
typedef struct ZBGpibStatusBlock {
    int32_t word[12];
} ZBGpibStatusBlock;

/* The callback table: slot s holds the address of the routine of slot s
 * (ZBSlots.h names them), called with the routine's own signature; the
 * last slot holds the table itself. */
enum { kZBCallbackCount = 858 };
typedef struct ZBCallbackTable {
    uintptr_t slot[kZBCallbackCount];
} ZBCallbackTable;

/* A code procedure: entered with its data space, the thread's yield
 * countdown (read with a relaxed atomic load; 0: return soon), the element
 * and the callback table. Returns 0 when the element's code has finished,
 * else the address of the code procedure at which it continues (never a
 * value below 4096). */
typedef uintptr_t (*ZBCodeProc)(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                const ZBCallbackTable* table);

/* The routine that fills a data space's code-procedure table (header word
 * 0 of the code block), called with the data-space header; it finds the
 * callback table in its code-end record. */
typedef void (*ZBInitCodePtrsProc)(struct DSHeader* ds, void* arg);

/* The code-procedure table a data space's header word 0 points to: twenty
 * pointer-sized slots. */
enum {
    kZBCodePtrsRun = 0,
    kZBCodePtrsCodeEntry = 16,
    kZBCodePtrsInitCodePtrs = 17,
    kZBCodePtrsSlots = 20
};
typedef struct ZBCodePtrs {
    uintptr_t slot[kZBCodePtrsSlots];
} ZBCodePtrs;

/* The header at the start of a code block; words are native and
 * pointer-sized, offsets are from the block's start. */
static const uint32_t kZBCodeEntryVerifier = ZB_ABI_TAG('c', 'o', 'd', 'e');
static const uint32_t kZBCodeEndVerifier = ZB_ABI_TAG('C', 'O', 'D', 'E');
typedef struct ZBCodeBlockHeader {
    uintptr_t initCodePtrs; /* offset of the ZBInitCodePtrsProc */
    uintptr_t processor;    /* the processor code when the verifier holds */
    uintptr_t relocations;  /* offset of the relocation list; 0: none */
    uintptr_t loadAddress;  /* the block's address while bound */
    uintptr_t oldProcessor; /* the processor code of blocks without the verifier */
    uintptr_t verifier;     /* kZBCodeEntryVerifier */
    void* vi;               /* written when bound */
    uintptr_t codeEnd;      /* offset of the code-end record */
} ZBCodeBlockHeader;

/* The code-end record; binding writes the VI, the table and the type map. */
typedef struct ZBCodeEnd {
    uintptr_t verifier; /* kZBCodeEndVerifier */
    void* vi;
    const ZBCallbackTable* table;
    void* typeMap;
    uintptr_t offset; /* its own offset, as the header's codeEnd */
} ZBCodeEnd;

#ifdef __cplusplus
}
#endif

#endif
