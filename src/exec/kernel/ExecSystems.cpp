/*
 * Builds and takes down the execution systems: a run queue for each system with threads, a context
 * for each thread, the extra contexts of the entry-point pool, and the mutexes and ticker around
 * them. InitExec fills the shared tables through Build and calls FinishExec if a step fails, so
 * the teardown also meets half-built tables. Threads start later, when StartExecThreads is called
 * directly or through StartUsedThreads for the classes and priorities that MarkThreadsUsed noted.
 * Tables whose threads did not stop are set aside and freed by a later InitExec or FinishExec.
 */
#include "exec/kernel/ExecSystems.h"

#include <new>
#include <vector>

#include "exec/dataspace/CleanupTable.h"
#include "exec/kernel/EntryPointContexts.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecConfiguration.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/ExecThreads.h"
#include "exec/sched/ExecTicker.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/code/ResetList.h"
#include "manager/app/DeviceManager.h"
#include "manager/app/WindowManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/ExecSystems";
constexpr int32_t kDefaultSlice = 2;

struct ExecMutexes {
    ThMutex gpib = nullptr;             // gGPIBMutex
    ThMutex systemRights = nullptr;     // gExecSystemRights
    ThMutex purge = nullptr;            // gPurgeMutex
    ThMutex profile = nullptr;          // "profileMutex"
};

ExecMutexes gMutexes;
int32_t gExecSlice = kDefaultSlice;
bool gTickerWorking = false;

// What a thread that did not stop may still use, kept until its threads end.
struct Abandoned {
    PrEQ* rq;
    int32_t nRQs;
    ExecContext** ec;
    int32_t nECs;
};
std::vector<Abandoned>& AbandonedTables() {
    static std::vector<Abandoned> tables;
    return tables;
}

// Either table may be null, as after a Build that failed early. The queues came from new[] and the
// context table from DSNewPClr, so each goes back to its own allocator.
void FreeRunQueuesAndContexts(PrEQ* rq, int32_t nRQs, ExecContext** ec, int32_t nECs) {
    for (int32_t i = 0; rq && i < nRQs; ++i)
        DisposePrEQ(&rq[i]);
    delete[] rq;
    for (int32_t i = 0; ec && i < nECs; ++i) {
        if (ExecContext* context = ec[i]) {
            // Only a binding to this very context is cleared; a thread bound to another context
            // keeps that one.
            if (context->thread && BoundExecContext(context->thread) == context)
                BindExecContext(context->thread, nullptr);
            DisposeExecContext(context);
        }
    }
    DSDisposePtr(reinterpret_cast<UPtr>(ec));
}

// Frees the tables whose threads have all ended since, joining them.
void ReapAbandoned() {
    std::vector<Abandoned>& tables = AbandonedTables();
    for (auto it = tables.begin(); it != tables.end();) {
        bool ended = true;
        // Starts at 1 because context 0 belongs to the user-interface thread, which is not
        // expected to end. A single live thread keeps the whole entry, since its contexts share
        // the queues.
        for (int32_t i = 1; ended && i < it->nECs; ++i) {
            ExecContext const* const context = it->ec[i];
            ended = !context || !context->thread ||
                    (!AcquireLoad(context->running) && !ThThreadIsReady(context->thread));
        }
        if (!ended) {
            ++it;
            continue;
        }
        for (int32_t i = 1; i < it->nECs; ++i) {
            if (ExecContext* context = it->ec[i]; context && context->thread) {
                ThThreadDestroy(context->thread);
                context->thread = nullptr;
            }
        }
        FreeRunQueuesAndContexts(it->rq, it->nRQs, it->ec, it->nECs);
        it = tables.erase(it);
    }
}

bool IsRunnableVIType(int16_t type) {
    return type == 2 || (type >= 10 && type <= 13);
}

// A preference outside the class range falls back to the standard class, which also keeps the
// result usable as an index into usedClasses.
int32_t ClassOfPreference(int32_t pref) {
    return pref >= 0 && pref < kNumExecClasses ? pref : kStandardClass;
}

MgErr MakeRunQueues(ExecSystemTables& t, ExecConfiguration& c) {
    t.nRQs = t.nTotalExecSystems + kNumExtraSystems;
    t.rq = new (std::nothrow) PrEQ[static_cast<size_t>(t.nRQs)];
    if (!t.rq)
        return mFullErr;
    int32_t made = 0;
    for (int32_t n = 0; n < kNumStandardSystems; ++n) {
        // Systems without threads get no queue, so slots are dense: with threads in systems 0, 1
        // and 3, the slots are 0, 1 and 2.
        if (c.systems[n].threads == 0)
            continue;
        // Keeps the standard queues out of the entries that begin at nTotalExecSystems, which
        // belong to the extra systems.
        if (made >= t.nTotalExecSystems)
            break;
        if (MgErr err = InitPrEQ(&t.rq[made], n))
            return err;
        c.systems[n].slot = made++;
    }
    if (made != t.nTotalExecSystems)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Inconsistent Execution initializaton";
    // Queue 0 serves the user-interface thread, which is not in the kernel loop yet. It therefore
    // starts as waiting, with a proc that can call the thread in.
    t.rq[0].wakeUp.store(WTriggerBGAppTasks);
    t.rq[0].waiting.store(1);
    for (int32_t i = 0; i < kNumExtraSystems; ++i)
        if (MgErr err = InitPrEQ(&t.rq[t.nTotalExecSystems + i], (i + kNumStandardSystems) | kExtraSystemBase))
            return err;
    return mgNoErr;
}

ExecContext* MakeContext(ExecSystemTables& t, int32_t index, PrEQ* rq, int32_t system, int32_t execClass,
                         int32_t priority, char const* event) {
    ExecContext* const context = NewExecContext(event);
    if (!context)
        return nullptr;
    context->runQueue = rq;
    context->system = system;
    context->execClass = execClass;
    context->priority = priority;
    context->index = index;
    context->keepRunning = 1;
    // Entered in the table at once, so that a failure further on still finds and frees it.
    t.ec[index] = context;
    return context;
}

MgErr BindUIContext(ExecSystemTables& t, ExecConfiguration& c) {
    ExecContext* const ui = MakeContext(t, 0, &t.rq[0], kUISystem, 0, c.systems[0].priority, "qeAvailEvent:UIEC");
    if (!ui)
        return mFullErr;
    c.systems[0].slot = 0;
    c.systems[0].firstContext = 0;
    t.rq[0].firstContext = &t.ec[0];
    t.rq[0].nThreads = 1;
    // Without a thread record the context exists but stays unbound, and the start still succeeds.
    if (ThThread thread = ThThreadGetCurrent()) {
        ui->thread = thread;
        BindExecContext(thread, ui);
        int32_t const slot = ThThreadGetIndex(thread);
        ThreadGroupMerge(slot, slot);
        gMainThreadGroupIndex = ThreadGroupOf(slot);
        ui->threadGroup = gMainThreadGroupIndex;
        ThreadGroupSetProc(slot, ExecSignalGroupProc, reinterpret_cast<uintptr_t>(&t.rq[0]));
    }
    // The ticker now holds an address inside this context, which is why FinishExec clears the
    // register before the contexts are freed.
    CDSetSecondRegister(&ui->yieldCountdown);
    return mgNoErr;
}

MgErr MakeContexts(ExecSystemTables& t, ExecConfiguration& c) {
    // Contexts lie in the order user interface, standard systems, extra systems. With two systems
    // of 4 and 2 threads, nEContexts is 7: context 0 is the user interface's, 1 to 4 and 5 to 6
    // are theirs, and the extra ones start at 7.
    t.nECs = t.nEContexts + kNumExtraSystems;
    t.ec = reinterpret_cast<ExecContext**>(DSNewPClr(static_cast<uint32_t>(sizeof(ExecContext*)) *
                                                     static_cast<uint32_t>(t.nECs)));
    if (!t.ec)
        return mFullErr;
    if (MgErr err = BindUIContext(t, c))
        return err;
    int32_t index = 1;
    for (int32_t n = 1; n < kNumStandardSystems; ++n) {
        ExecSystemConfig& s = c.systems[n];
        if (s.threads == 0)
            continue;
        PrEQ* const rq = &t.rq[s.slot];
        s.firstContext = index;
        rq->firstContext = &t.ec[index];
        rq->nThreads = s.threads;
        for (int32_t i = 0; i < s.threads; ++i, ++index)
            if (!MakeContext(t, index, rq, n, ClassOfSystem(n), s.priority, ""))
                return mFullErr;
    }
    // Stored before the extra contexts are made, so these are not counted; in the layout above the
    // value is 7.
    t.contextsInUse.store(index);
    for (int32_t i = 0; i < kNumExtraSystems; ++i, ++index) {
        PrEQ* const rq = &t.rq[t.nTotalExecSystems + i];
        if (!MakeContext(t, index, rq, rq->system, kEntryPointClass, kThCritical, ""))
            return mFullErr;
        rq->firstContext = &t.ec[index];
        rq->nThreads = 1;
    }
    // Comes last, because building the free chain writes into contexts that must already exist.
    // The first extra context has the index nEContexts.
    return InitEntryPointContexts(t.nEContexts, kNumExtraSystems);
}

MgErr Build() {
    ReadExecStartSettings();
    if (MgErr err = ThMutexCreate(&gMutexes.gpib, nullptr))
        return err;
    ResetExecConfiguration();
    // The thread counts have to be read before the totals below are taken, since these size the
    // queue and context tables.
    ReadExecThreadCounts();
    ExecSystemTables& t = GetExecSystemTables();
    ExecConfiguration& c = GetExecConfiguration();
    // Both totals start at 1 for the user-interface system and its single context.
    t.nTotalExecSystems = 1;
    t.nEContexts = 1;
    for (int32_t n = 1; n < kNumStandardSystems; ++n) {
        if (c.systems[n].threads > 0) {
            ++t.nTotalExecSystems;
            t.nEContexts += c.systems[n].threads;
        }
    }
    if (MgErr err = ThMutexCreate(&gMutexes.systemRights, "gExecSystemRights"))
        return err;
    // Held until Build returns. On a failure the lock is free again before InitExec calls
    // FinishExec, which acquires it itself.
    ThMutexLock rights(gMutexes.systemRights);
    if (MgErr err = MakeRunQueues(t, c))
        return err;
    gExecSlice = kDefaultSlice;
    // Without a working ticker the slice becomes 0, so the user-interface pass reloads its
    // register with 0 and looks for window events on every turn.
    gTickerWorking = CDMgrInit() == mgNoErr && CDMgrThreadRunning();
    if (gTickerWorking)
        CDSetProc(ExecBreakOutRoutine);
    else
        gExecSlice = 0;
    if (MgErr err = MakeContexts(t, c))
        return err;
    MapExecSystems();
    if (MgErr err = InitCleanupProcTbl())
        return err;
    for (auto [mutex, name] : {std::pair{&gMutexes.purge, "gPurgeMutex"}, std::pair{&gMutexes.profile, "profileMutex"}})
        if (MgErr err = ThMutexCreate(mutex, name))
            return err;
    ReadExecLateSettings();
    return InitResetList();
}

// Frees the run queues and contexts, unless a thread still uses them.
void FreeTables(ExecSystemTables& t, bool threadsStopped) {
    if (threadsStopped) {
        FreeRunQueuesAndContexts(t.rq, t.nRQs, t.ec, t.nECs);
    } else {
        // The user-interface thread lives on, so it is unbound from the context that is about to
        // be set aside.
        if (ExecContext* ui = t.ec ? t.ec[0] : nullptr; ui && ui->thread)
            BindExecContext(ui->thread, nullptr);
        // Ownership passes to the list. The pointers are cleared below, so the next start builds
        // fresh tables beside the old ones.
        AbandonedTables().push_back({t.rq, t.nRQs, t.ec, t.nECs});
    }
    t.rq = nullptr;
    t.ec = nullptr;
    t.nRQs = t.nECs = t.nTotalExecSystems = t.nEContexts = 0;
    t.contextsInUse.store(0);
    for (int32_t i = 0; i < kNumSystemSlots; ++i) {
        t.sysRQs[i].store(nullptr);
        t.sysECs[i].store(nullptr);
        t.realSysIdx[i].store(0);
    }
    for (intptr_t& word : t.internals)
        word = 0;
}

}  // namespace

extern "C" {

MgErr InitExec(void) {
    ExecSystemTables& t = GetExecSystemTables();
    if (t.initialized.load())
        return mgNoErr;
    ReapAbandoned();
    if (MgErr err = Build()) {
        // Undoes the steps that did succeed; the caller gets Build's error.
        FinishExec();
        return err;
    }
    t.internals[0] = reinterpret_cast<intptr_t>(t.rq);
    t.internals[1] = reinterpret_cast<intptr_t>(t.ec);
    // Set last, because GetEntryPointEC and StartExecThreads take this flag as the sign that the
    // tables are complete.
    t.initialized.store(true);
    return mgNoErr;
}

void FinishExec(void) {
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "FINISH EXEC: Start";
    ExecSystemTables& t = GetExecSystemTables();
    // Cleared first, so that new entry-point calls get null while the tables are taken down.
    t.initialized.store(false);
    if (t.rq)
        t.rq[0].wakeUp.store(nullptr);
    if (ThThread thread = ThThreadGetCurrent())
        ThreadGroupSetProc(ThThreadGetIndex(thread), nullptr, 0);
    CDSetProc(nullptr);
    CDSetSecondRegister(nullptr);
    if (gTickerWorking)
        CDMgrFinish();
    gTickerWorking = false;
    ThMutexDestroy(gMutexes.gpib);
    gMutexes.gpib = nullptr;
    ThMutexAcquire(gMutexes.systemRights);
    bool stopped = true;
    if (t.ec && t.nECs > 1) {
        // Skips context 0, whose thread may be the one running this code.
        stopped = StopContextThreads(t.ec + 1, t.nECs - 1, "FE: ", true);
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "FINISH EXEC: Disposing Threads";
        // Runs only if all threads stopped. Otherwise their records stay in the contexts, where
        // ReapAbandoned needs them to tell when the threads have ended.
        for (int32_t i = 1; stopped && i < t.nECs; ++i) {
            ExecContext* const context = t.ec[i];
            if (!context || !context->thread)
                continue;
            ThThreadDestroy(context->thread);
            context->thread = nullptr;
        }
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "FINISH EXEC: Disposing Threads";
    }
    DisposeEntryPointContexts();
    FinishResetList();
    DisposeCleanupProcTbl();
    FreeTables(t, stopped);
    // Threads that were too slow a moment ago may have ended by now, so tables just set aside can
    // already go.
    ReapAbandoned();
    ThMutexRelease(gMutexes.systemRights);
    for (ThMutex* mutex : {&gMutexes.systemRights, &gMutexes.purge, &gMutexes.profile}) {
        ThMutexDestroy(*mutex);
        *mutex = nullptr;
    }
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "FINISH EXEC: Completed";
}

MgErr StartExecThreads(int32_t system) {
    if (!ValidExecSystem(system))
        return mgArgErr;
    ExecSystemTables& t = GetExecSystemTables();
    if (!t.initialized.load())
        return mgArgErr;
    if (IsExtraSystem(system)) {
        ExecContext* const context = FirstContextOfSystem(system);
        // No published context means there is nothing to start, which is not an error.
        if (!context)
            return mgNoErr;
        ExecContext* const contexts[] = {context};
        return StartContextThreads(contexts, 1, context->runQueue, system);
    }
    ExecSystemConfig const& s = GetExecConfiguration().systems[system];
    // The user-interface system runs on a thread that already exists, and a system without threads
    // has no contexts to start.
    if (system == kUISystem || s.threads == 0)
        return mgNoErr;
    return StartContextThreads(t.ec + s.firstContext, s.threads, &t.rq[s.slot], system);
}

// Only notes what the VI needs; StartUsedThreads does the starting. Subroutine VIs are left out,
// as are types other than 2 and 10 to 13.
void MarkThreadsUsed(VirtualInstrument* vi) {
    if (!vi || !IsRunnableVIType(ExecVIType(vi)) || (ExecVIFlags(vi) & kVIFlagSubroutine))
        return;
    ExecConfiguration& c = GetExecConfiguration();
    int32_t const priority = ExecVIPriority(vi);
    if (priority >= 0 && priority < kNumExecPriorities)
        c.usedPriorities[priority] = true;
    c.usedClasses[ClassOfPreference(ExecVIPrefExecSystem(vi))] = true;
    c.usedThreadsChanged = true;
}

void StartUsedThreads(int32_t priority) {
    ExecConfiguration& c = GetExecConfiguration();
    // Lets a caller ask for a priority that no marked VI has used yet.
    if (priority >= 0 && priority < kNumExecPriorities && !c.usedPriorities[priority]) {
        c.usedPriorities[priority] = true;
        c.usedThreadsChanged = true;
    }
    if (!c.usedThreadsChanged)
        return;
    for (int32_t n = 1; n < kNumStandardSystems; ++n) {
        ExecSystemConfig const& s = c.systems[n];
        // Classes and priorities are noted separately, so combinations count too: VIs of class 1
        // at priority 2 and class 3 at priority 0 also start the systems for class 1 at priority 0
        // and class 3 at priority 2.
        if (c.usedClasses[ClassOfSystem(n)] && c.usedPriorities[s.priority])
            StartExecThreads(n);
    }
    c.usedThreadsChanged = false;
}

}  // extern "C"

ThMutex ExecProfileMutex() {
    return gMutexes.profile;
}

int32_t ExecSlice() {
    return gExecSlice;
}

bool ExecTickerWorking() {
    return gTickerWorking;
}
