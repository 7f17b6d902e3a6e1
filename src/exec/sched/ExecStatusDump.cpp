/*
 * Builds the status text from the run-queue table and can send it to the debug stream.
 * ExecStatusText takes each listed run queue's own lock and appends its header line, its contexts
 * and the elements of both its queues to one string. DumpExecStatus splits the finished string
 * into lines, by which time those locks are released. The helpers append to the caller's string
 * and keep no state between calls.
 */
#include "exec/sched/ExecStatusDump.h"

#include <cstdarg>
#include <cstdint>

#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/ExecStatusDump";

// Addresses as unsigned 64-bit numbers, padded to the pointer's digits.
#if UINTPTR_MAX == 0xFFFFFFFFu
#define ZB_PTR "%08llx"
#else
#define ZB_PTR "%016llx"
#endif

unsigned long long Address(void const* p) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p));
}

void Append(std::string& out, char const* format, ...) {
    unsigned char line[512];
    va_list args;
    va_start(args, format);
    // The returned count sets how much is appended, so the text is not searched for a terminator.
    int32_t const n = CStrPrintfv(reinterpret_cast<char*>(line), sizeof line - 1, format, args);
    va_end(args);
    out.append(reinterpret_cast<char const*>(line), static_cast<size_t>(n));
}

char const* TF(bool b) {
    return b ? "T" : "F";
}

void AppendContext(std::string& out, ExecContext const* c) {
    char name[kThNameSize];
    ThThreadGetName(c->thread, name);
    Append(out,
           "  thr(0x" ZB_PTR "-%s) curE(0x" ZB_PTR ") break(%d) handleOS(%d) CCall(0x" ZB_PTR
           ") subrCaller(0x" ZB_PTR ")\n",
           Address(c->thread), TF(AcquireLoad(c->running) != 0), Address(RelaxedLoad(c->current)),
           static_cast<int32_t>(RelaxedLoad(c->yieldCountdown)), RelaxedLoad(c->handleOS), Address(c->externalCall),
           Address(c->subrCaller));
}

void AppendQueue(std::string& out, char const* label, ExecQ const* q) {
    if (!q)
        return;
    for (int32_t level = 0; level < q->levels; ++level) {
        for (QElement const* e = q->level[level].head; e; e = ExecQNext(e)) {
            // An element without a data space gives a null VI and so the empty name. The engine's
            // %p takes that Pascal string here, not an address to print.
            VirtualInstrument const* const vi = e->ds ? static_cast<VirtualInstrument const*>(e->ds->vi) : nullptr;
            Append(out, "  %s Pr%d (0x" ZB_PTR ")%p\n", label, level, Address(e), ExecVIName(vi));
        }
    }
}

}  // namespace

std::string ExecStatusText() {
    std::string out;
    ExecSystemTables& t = GetExecSystemTables();
    for (int32_t i = 0; t.rq && i < t.nRQs; ++i) {
        PrEQ* const rq = &t.rq[i];
        if (rq->tag != kPrEQTag || !rq->firstContext)
            continue;
        // Indexes from nTotalExecSystems on are the extra systems' queues, listed only when their
        // first context has a thread. With 5 standard queues, index 5 is the first to need this.
        if (i >= t.nTotalExecSystems && (!rq->firstContext[0] || !rq->firstContext[0]->thread))
            continue;
        ThMutexLock lock(rq->lock);
        Append(out, "ESIdx(%d) restPres(%s) restSkip(%s) dqPending(%d) nECs(%d)\n", rq->system,
               TF(rq->restPresent.load() != 0), TF(rq->restSkip != 0), rq->waiting.load(), rq->nThreads);
        for (int32_t k = 0; k < rq->nThreads; ++k)
            if (ExecContext const* c = rq->firstContext[k]; c && (AcquireLoad(c->running) || c->thread))
                AppendContext(out, c);
        AppendQueue(out, "RunQ", rq->runQ);
        AppendQueue(out, "RstQ", rq->restQ);
    }
    return out;
}

void DumpExecStatus() {
    std::string const text = ExecStatusText();
    // Reports leave out the newline. With newlines at 2 and 5 in a text of 6 characters, the
    // ranges are 0 to 2 and 3 to 5, then at becomes 6 and the loop ends.
    for (size_t at = 0; at < text.size();) {
        size_t const end = text.find('\n', at);
        size_t const stop = end == std::string::npos ? text.size() : end;
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf).AppendRange(text.data() + at, text.data() + stop);
        at = stop + 1;
    }
}
