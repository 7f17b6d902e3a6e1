/*
 * Holds the thread configuration of the execution systems and turns it into the tables that say
 * which system serves which. ResetExecConfiguration sets the compiled values, ReadExecThreadCounts
 * lays the stored settings over them and settles the final counts, and MapExecSystems then reads
 * those counts, so they must run in that order. ConfigExec exchanges the settings through a
 * handle: op 0 gives the values in use, op 1 the stored ones, and op 2 writes to the stored
 * configuration without changing the thread counts in use.
 */
#include "exec/sched/ExecConfiguration.h"

#include <algorithm>
#include <cstring>

#include "exec/sched/ExecSystemTables.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"

namespace {

// Word 0 holds 27, the words from 1 on the thread counts of the systems, word 26 the default count
// and word 27 the processor count.
constexpr int32_t kConfigWords = 28;
constexpr int32_t kConfigCount = 27;
// Marks a setting that is not stored; it differs from -1, which is a real default count.
constexpr int32_t kAbsent = -2;
constexpr int32_t kHighPriority = 3;
constexpr int32_t kMaxChain = 4 * kNumStandardSystems;

ExecConfiguration gConfig;

// A thread count of -1 is a placeholder that ReadExecThreadCounts replaces. Fallbacks lead down
// the levels of a class: with base 1, system 5 goes to 4, 3, 2 and then 0, while system 1 goes up
// to 2. In a class with another base, level 1 goes to system 2.
ExecSystemConfig Compiled(int32_t n) {
    if (n == kUISystem)
        return {1, 0, 0, 0, 0, kNormalPriority};
    int32_t const base = gEClassBases[ClassOfSystem(n)];
    int32_t const priority = n - base;
    static constexpr int32_t kThreads[kNumExecPriorities] = {0, -1, -1, -1, 1};
    int32_t fallback = n - 1;
    if (priority == 0)
        fallback = n + 1;
    else if (priority == 1)
        fallback = base == 1 ? 0 : 2;
    else if (priority == 2)
        fallback = base + 1;
    return {kThreads[priority], 0, 0, fallback, base, priority};
}

// The value is written only on success, so callers can preset a default and keep it when the token
// is missing.
bool ReadToken(int32_t token, int32_t* value) {
    int32_t v = 0;
    if (CfgGetDefault(kCfgLong, CfgToken(token), &v) != mgNoErr)
        return false;
    *value = v;
    return true;
}

// Step 4: the systems whose level the platform cannot give get no thread.
void DropUnavailableLevels(ExecConfiguration& c) {
    int32_t info[3] = {};
    ThGetPriorityInfo(info);
    for (int32_t n = 1; n < kNumStandardSystems; ++n) {
        ExecSystemConfig& s = c.systems[n];
        int32_t const level = s.priority;
        // With five priorities, level 4 needs info[1] to be at least 1, level 3 at least 2 and
        // level 2 at least 3. Level 1 is never dropped, and level 0 only when info[0] is negative.
        bool const drop = level <= 0 ? level > info[0] : level > 1 && kNumExecPriorities - level > info[1];
        if (s.threads != 0 && drop)
            s.threads = 0;
    }
}

// Follows the fallbacks to the first system that has threads. On entering another class it keeps
// the priority of the system it started from: a level 3 system whose chain reaches system 2, in
// the class with base 1, goes on at system 4 (1 + 3). The step limit ends a circular chain at the
// user-interface system.
int32_t ServingSystem(ExecConfiguration const& c, int32_t n) {
    int32_t const priority = c.systems[n].priority;
    int32_t current = n;
    for (int32_t step = 0; step < kMaxChain; ++step) {
        if (c.systems[current].threads > 0)
            return current;
        int32_t next = c.systems[current].fallback;
        if (next < 0 || next >= kNumStandardSystems)
            return kUISystem;
        int32_t const nextClass = ClassOfSystem(next);
        if (nextClass != ClassOfSystem(current))
            next = nextClass == 0 ? kUISystem : gEClassBases[nextClass] + priority;
        current = next;
    }
    return kUISystem;
}

int32_t* Words(UHandle handle) {
    return reinterpret_cast<int32_t*>(*handle);
}

// A handle of 28 words whose first word is 27.
bool IsShaped(UHandle handle) {
    return DSGetHandleSize(handle) >= kConfigWords * 4 && Words(handle)[0] == kConfigCount;
}

// Op 2 on a record it cannot read: the record is resized but stays unfilled
// (new words 0, a count word of 27 cleared), so it is refused until op 0 or 1
// fills it.
MgErr GrowUnfilled(UHandle handle) {
    int32_t const had = std::max(DSGetHandleSize(handle), 0);
    if (MgErr err = DSSetHandleSize(handle, kConfigWords * 4))
        return err;
    if (had < kConfigWords * 4)
        std::memset(*handle + had, 0, kConfigWords * 4 - had);
    if (Words(handle)[0] == kConfigCount)
        Words(handle)[0] = 0;
    return mgArgErr;
}

MgErr Shape(UHandle handle) {
    if (IsShaped(handle))
        return mgNoErr;
    if (MgErr err = DSSetHandleSize(handle, kConfigWords * 4))
        return err;
    Words(handle)[0] = kConfigCount;
    return mgNoErr;
}

}  // namespace

ExecConfiguration& GetExecConfiguration() {
    return gConfig;
}

void ResetExecConfiguration() {
    for (int32_t n = 0; n < kNumStandardSystems; ++n)
        gConfig.systems[n] = Compiled(n);
    gConfig.nParallelExecs = -1;
    gConfig.nProcessors = 4;
    gConfig.factDefaultsUsed = 1;
    gConfig.customConfigInFile = 0;
    std::memset(gConfig.usedPriorities, 0, sizeof gConfig.usedPriorities);
    std::memset(gConfig.usedClasses, 0, sizeof gConfig.usedClasses);
    gConfig.usedClasses[0] = gConfig.usedClasses[kStandardClass] = true;
    gConfig.usedThreadsChanged = false;
}

void ReadExecThreadCounts() {
    ExecConfiguration& c = gConfig;
    c.nProcessors = 4;
    // This preset stands when no default count is stored; any stored negative value becomes -1.
    c.nParallelExecs = 4;
    if (ReadToken(kDefaultCountToken, &c.nParallelExecs))
        c.factDefaultsUsed = 0;
    if (c.nParallelExecs < 0)
        c.nParallelExecs = -1;
    gZBConfigSettings.defaultThreadCount = c.nParallelExecs;
    for (int32_t n = 1; n < kNumStandardSystems; ++n) {
        ExecSystemConfig& s = c.systems[n];
        int32_t value = 0;
        if (ReadToken(kFirstSystemToken + n - 1, &value)) {
            if (value != s.threads)
                c.customConfigInFile = 1;
            // A stored count takes effect only with a default count of -1; otherwise it can only
            // mark the configuration as customized.
            if (c.nParallelExecs == -1)
                s.threads = value;
        } else if (gHardWaitVeryHigh.load() && s.priority == kHighPriority) {
            s.threads = 1;
        }
    }
    // Must run before the -1 placeholders are replaced: a dropped system then holds 0 and does not
    // receive the default count.
    if (c.nParallelExecs != 0)
        DropUnavailableLevels(c);
    c.systems[kUISystem].threads = 1;
    // With a default of 4, a system at -1 gets 4 threads and one at 0 or 1 keeps its count. A
    // default of -1 puts the processor count there instead, and 0 takes the threads from all these
    // systems.
    for (int32_t n = 1; n < kNumStandardSystems; ++n) {
        int32_t& threads = c.systems[n].threads;
        if (c.nParallelExecs == 0)
            threads = 0;
        else if (threads == -1)
            threads = c.nParallelExecs == -1 ? c.nProcessors : c.nParallelExecs;
        if (threads < 0)
            threads = 0;
    }
}

void MapExecSystems() {
    ExecSystemTables& t = GetExecSystemTables();
    for (int32_t n = 0; n < kNumStandardSystems; ++n) {
        int32_t const real = ServingSystem(gConfig, n);
        // Queue and context come from the serving system, not from n, so work for a system without
        // threads lands where threads exist.
        ExecSystemConfig const& s = gConfig.systems[real];
        t.realSysIdx[n].store(real);
        t.sysRQs[n].store(t.rq ? &t.rq[s.slot] : nullptr);
        t.sysECs[n].store(t.ec ? t.ec[s.firstContext] : nullptr);
    }
    for (int32_t i = kNumStandardSystems; i < kNumSystemSlots; ++i) {
        t.realSysIdx[i].store(i);
        t.sysRQs[i].store(nullptr);
        t.sysECs[i].store(nullptr);
    }
    // Reads realSysIdx, so it has to follow the loop that fills it.
    for (int32_t p = 0; p < kNumExecPriorities; ++p) {
        t.byPriority[p][0] = kUISystem;
        for (int32_t c = 1; c < kNumExecClasses; ++c)
            t.byPriority[p][c] = t.realSysIdx[gEClassBases[c] + p].load();
    }
}

extern "C" MgErr ConfigExec(UHandle handle, int32_t op) {
    if (!handle || op < 0 || op > 2)
        return mgArgErr;
    ExecConfiguration& c = gConfig;
    if (op == 2) {
        if (!IsShaped(handle))
            return GrowUnfilled(handle);
        int32_t const* w = Words(handle);
        int32_t const defaultCount = w[kConfigWords - 2];
        for (int32_t n = 1; n < kNumStandardSystems; ++n) {
            ConstPStr const key = CfgToken(kFirstSystemToken + n - 1);
            int32_t const count = w[n];
            // Counts of single systems are kept only with a default of -1. With a default of 4 and
            // 2 in word 3, the token of system 3 is removed and only the 4 is stored.
            if (defaultCount == -1 && count != kAbsent) {
                CfgWrite(kCfgLong, key, &count);
                c.customConfigInFile = 1;
            } else {
                CfgRemove(kCfgLong, key);
            }
        }
        if (defaultCount == kAbsent)
            CfgRemove(kCfgLong, CfgToken(kDefaultCountToken));
        else
            CfgWrite(kCfgLong, CfgToken(kDefaultCountToken), &defaultCount);
        return mgNoErr;
    }
    if (MgErr err = Shape(handle))
        return err;
    int32_t* w = Words(handle);
    for (int32_t n = 1; n < kNumStandardSystems; ++n) {
        w[n] = c.systems[n].threads;
        // A failed read leaves the count in use in the word, so it is overwritten with the absent
        // mark.
        if (op == 1 && !ReadToken(kFirstSystemToken + n - 1, &w[n]))
            w[n] = kAbsent;
    }
    int32_t& defaultCount = w[kConfigWords - 2];
    // Without a stored default, op 0 answers -2 rather than the 4 that is in effect.
    if (op == 0)
        defaultCount = c.factDefaultsUsed ? kAbsent : c.nParallelExecs;
    else if (!ReadToken(kDefaultCountToken, &defaultCount))
        defaultCount = kAbsent;
    w[kConfigWords - 1] = c.nProcessors;
    return mgNoErr;
}
