/* A producer and a consumer loop through a real-time FIFO of 16 int32
 * elements. The producer is the data space's clump element, queued on the
 * VI's own execution system, where another of its threads takes it while
 * the consumer, the VI's own element, blocks in its reads; it writes 1 to
 * 10000 and the consumer reads them. Both paths join the VI's element, which prints
 * the count, the sum and the writes that timed out, deletes the FIFO and
 * shuts the engine down. */
#include "BlobSupport.h"
#include "FifoLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

enum {
    kDepth = 16,
    kValues = 10000,
    kTimeoutMs = 10000,
    kBlocking = 1,
    kStandardClass = 1, /* the VI's execution system */
    kPaths = 2,
};

typedef int32_t (*SysInitProc)(void);
typedef int32_t (*CreateProc)(int32_t depth, int32_t valuesPerElement, int32_t samplesPerWaveform, void* name,
                              uint32_t typeKey, int32_t valueSize, int32_t bytesPerSample, int32_t arrayHeaderSize,
                              uint8_t createIfMissing, uint8_t* created, uint32_t* refnum, const int16_t* modes);
typedef int32_t (*TransferProc)(uint32_t* refnum, void* value, uint8_t* timedOut, uint32_t timeout,
                                uint32_t* remaining, uint32_t mode);
typedef int32_t (*DeleteProc)(uint32_t* refnum, uint8_t all);

static uintptr_t Finish(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    (void)yield;
    uint32_t refnum = *ZB_AT(ds, FIFO_FIFO, uint32_t);
    int32_t const status = *ZB_AT(ds, FIFO_STATUS, int32_t);
    if (refnum)
        ZB_SLOT(table, RTFIFODelete, DeleteProc)(&refnum, 0);
    if (status)
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix fifo: error %d", status);
    else
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix fifo: count %d, sum %d, overflow %d",
                                               *ZB_AT(ds, FIFO_COUNT, int32_t), *ZB_AT(ds, FIFO_SUM, int32_t),
                                               *ZB_AT(ds, FIFO_OVERFLOW, int32_t));
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}

/* A path ends at the VI's element; the last to arrive goes on with it. */
static uintptr_t Join(struct DSHeader* ds, QElement* current, const ZBCallbackTable* table) {
    return ZBJoin(*ZB_AT(ds, FIFO_TOP, QElement*), current, table, Finish);
}

/* The first error of either path, kept. */
static void Fail(struct DSHeader* ds, int32_t err) {
    ZBKeepFirstError(ZB_AT(ds, FIFO_STATUS, int32_t), err);
}

static uintptr_t Produce(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    (void)yield;
    uint32_t refnum = *ZB_AT(ds, FIFO_FIFO, uint32_t);
    for (int32_t value = 1; value <= kValues && !__atomic_load_n(ZB_AT(ds, FIFO_STATUS, int32_t), __ATOMIC_RELAXED);
         ++value) {
        uint8_t timedOut = 0;
        int32_t const err =
            ZB_SLOT(table, RTFIFOWrite, TransferProc)(&refnum, &value, &timedOut, kTimeoutMs, 0, kBlocking);
        if (err) {
            Fail(ds, err);
            break;
        }
        if (timedOut)
            ++*ZB_AT(ds, FIFO_OVERFLOW, int32_t);
    }
    return Join(ds, qe, table);
}

/* Reads until every value came or a read timed out. */
static void Consume(struct DSHeader* ds, const ZBCallbackTable* table) {
    uint32_t refnum = *ZB_AT(ds, FIFO_FIFO, uint32_t);
    int32_t* count = ZB_AT(ds, FIFO_COUNT, int32_t);
    int32_t* sum = ZB_AT(ds, FIFO_SUM, int32_t);
    while (*count < kValues) {
        int32_t value = 0;
        uint8_t timedOut = 0;
        int32_t const err =
            ZB_SLOT(table, RTFIFORead, TransferProc)(&refnum, &value, &timedOut, kTimeoutMs, 0, kBlocking);
        if (err || timedOut) {
            Fail(ds, err ? err : -1);
            return;
        }
        ++*count;
        *sum += value;
    }
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    static const int16_t modes[2] = {kBlocking, kBlocking};
    uint8_t created = 0;
    uint32_t* refnum = ZB_AT(ds, FIFO_FIFO, uint32_t);
    int32_t err = ZB_SLOT(table, RTFIFOSysInit, SysInitProc)();
    if (!err)
        err = ZB_SLOT(table, RTFIFOCreate, CreateProc)(kDepth, 1, 0, 0, 1, (int32_t)sizeof(int32_t), 0, 0, 1,
                                                       &created, refnum, modes);
    if (err || ds->cloneCount < 1) {
        Fail(ds, err ? err : -1);
        return Finish(ds, yield, qe, table);
    }
    *ZB_AT(ds, FIFO_TOP, QElement*) = qe;
    __atomic_store_n(&qe->shortCount, kPaths, __ATOMIC_RELAXED);
    QElement* producer = &ds->clones[0];
    __atomic_store_n(&producer->resume, (uintptr_t)Produce, __ATOMIC_RELAXED);
    ZB_SLOT(table, CondSchedClmp, ZBJoinProc)(producer, kStandardClass, 1, qe);
    Consume(ds, table);
    return Join(ds, qe, table);
}
