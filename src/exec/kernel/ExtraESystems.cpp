/*
 * Creates and ends execution systems that consist of a single lent context with one thread. The
 * context comes from GetExtraEC and goes back through ReturnExtraEC, while the thread is handled
 * by the general start and stop routines with a list of one. The number returned by the start is
 * what the stop needs to find the context again.
 */
#include "exec/kernel/ExtraESystems.h"

#include "exec/kernel/EntryPointContexts.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/ExecThreads.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/ExtraESystems";

}  // namespace

extern "C" {

int32_t StartNewExtraESystem(void) {
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "calling GetExtraEC()";
    ExecContext* const context = GetExtraEC(0);
    if (!context)
        return -1;
    ExecContext* const contexts[] = {context};
    if (StartContextThreads(contexts, 1, context->runQueue, context->system) != mgNoErr) {
        // With a single context, an error means that no thread was recorded in it, so it can go
        // back at once.
        ReturnExtraEC(context);
        return -1;
    }
    char hex[16];
    SNPrintf(reinterpret_cast<unsigned char*>(hex), sizeof hex, reinterpret_cast<unsigned char const*>("%x"),
             context->system);
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
        << "StartNewExtraESystem: ESystemIndex=" << context->system << ", 0x" << hex;
    return context->system;
}

int32_t StopExtraESystem(int32_t system) {
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "StopExtraESystem: ESystemIndex=" << system;
    if (!IsExtraSystem(system))
        return 1;
    ExecContext* const context = FirstContextOfSystem(system);
    if (!context)
        return 1;
    ExecContext* const contexts[] = {context};
    // A thread that outlasts the bound may still use its context, so neither is released; the
    // result is 0 here too.
    if (!StopContextThreads(contexts, 1, "StopExtraESystem: ", false))
        return 0;
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "StopExtraESystem: Disposing Threads";
    ThThreadDestroy(context->thread);
    context->thread = nullptr;
    // Must be cleared before the context is lent again, or the next thread would skip its wait and
    // read the thread record too early.
    context->start = 0;
    ReturnExtraEC(context);
    return 0;
}

}  // extern "C"
