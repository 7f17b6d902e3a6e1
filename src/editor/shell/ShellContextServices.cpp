#include "editor/shell/ShellContextServices.h"

#include <atomic>
#include <new>

#include "context/app/ContextListIter.h"
#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "editor/base/AppInfo.h"
#include "editor/base/CloseOpScope.h"
#include "editor/base/LinkObjBuckets.h"
#include "editor/base/MainEventServices.h"
#include "editor/debug/DebugCommands.h"
#include "editor/events/EventPosting.h"
#include "editor/shell/TagDataTable.h"
#include "manager/threads/ThEvent.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformTasks.h"

namespace {

// One command handed to the user-interface thread. Whoever leaves it last
// (the waiter that gave up, or the posted call) frees it.
struct PostedCommand {
    enum : int32_t { kPending, kRunning, kDone, kAbandoned };
    char const* name;
    ZbVariant* input;
    ZbVariant** output;
    int32_t caller;
    MgErr result = mgNoErr;
    std::atomic<int32_t> state{kPending};
};

MgErr RunNow(char const* name, ZbVariant* input, ZbVariant** output, int32_t caller) {
    return ExecuteNamedAction(&gZBCmds, name, input, output, caller);
}

int32_t RunPostedCommand(intptr_t a0, intptr_t, intptr_t, intptr_t) {
    auto* const command = reinterpret_cast<PostedCommand*>(a0);
    int32_t expected = PostedCommand::kPending;
    if (!command->state.compare_exchange_strong(expected, PostedCommand::kRunning)) {
        delete command;
        return 0;
    }
    command->result = RunNow(command->name, command->input, command->output, command->caller);
    command->state.store(PostedCommand::kDone);
    return 0;
}

}  // namespace

MgErr RunDebugCommand(char const* name, ZbVariant* input, ZbVariant** output, int32_t caller) {
    if (ThIsStartUpThread())
        return RunNow(name, input, output, caller);
    auto* const command = new (std::nothrow) PostedCommand{name, input, output, caller};
    if (!command)
        return mFullErr;
    if (MgErr err = WPostUserProc(RunPostedCommand, 0, 0, reinterpret_cast<intptr_t>(command), 0, 0, 0, 0,
                                  nullptr)) {
        delete command;
        return err;
    }
    int32_t const tickMs = 1000 / (VxWorksGetTicksPerSecond() > 0 ? VxWorksGetTicksPerSecond() : 100);
    for (int32_t waited = 0; command->state.load() != PostedCommand::kDone; waited += tickMs) {
        int32_t expected = PostedCommand::kPending;
        if (waited >= kDebugCommandWaitMs &&
            command->state.compare_exchange_strong(expected, PostedCommand::kAbandoned))
            return ncTimeOutErr;
        taskDelay(1);
    }
    MgErr const result = command->result;
    delete command;
    return result;
}

MgErr CloseContextVIsIn(LinkObjBuckets* buckets, ZBContext* context, int32_t purge, int32_t arg, int32_t doIt) {
    // The linker's close operation takes no name here.
    CloseOpScope closeOp(purge ^ 1, arg, 0);
    if (!buckets)
        return mgNoErr;
    for (int32_t bucket = 0; bucket < LinkObjBuckets::kBucketCount; ++bucket) {
        for (int32_t i = 0; i < buckets->Count(bucket); ++i) {
            if (context && buckets->Context(bucket, i) != context)
                continue;
            if (doIt)
                buckets->Purge(bucket, i, purge, arg);
        }
    }
    return mgNoErr;
}

MgErr CloseContextVIs(ZBContext* context, int32_t purge, int32_t arg, unsigned char const*, int32_t doIt, int32_t) {
    auto const buckets = GetMainEventServices().linkObjBuckets;
    return CloseContextVIsIn(buckets ? buckets() : nullptr, context, purge, arg, doIt);
}

void InstallShellContextServices() {
    ContextServices& s = GetContextServices();
    // Contexts name no object of the close.
    s.closeContextVIs = [](ZBContext* context, int32_t purge, int32_t arg, int32_t, int32_t doIt, int32_t ignored) {
        return CloseContextVIs(context, purge, arg, nullptr, doIt, ignored);
    };
    s.postEventNested = WPostEventNested;
    s.postUserProc = WPostUserProc;
    s.isHostedClient = [] { return AppInfoIsHostedClient(GetAppInfo()); };
    s.newTagDataTable = [] { return new (std::nothrow) TagDataTable; };
    s.deleteTagDataTable = [](TagDataTable* table) { delete table; };
    s.setTagDataElement = [](TagDataTable* table, LStr** name, ZbVariant const* value) {
        int32_t const tag = 0;
        return table->SetElement(name, &tag, value, nullptr);
    };
    s.getTagDataElement = [](TagDataTable* table, LStr** name, int32_t* found, ZbVariant** value) {
        return table->GetElement(name, found, nullptr, value);
    };
    s.deleteTagDataElement = [](TagDataTable* table, LStr** name) {
        return table->DeleteElement(name, nullptr, nullptr);
    };
    s.clearTagDataTable = [](TagDataTable* table) { return table->Clear(); };
    MainEventServices& me = GetMainEventServices();
    me.handleDZBSysCommand = [](intptr_t command, intptr_t object, intptr_t, intptr_t) {
        DZBSysCommandProc(static_cast<int32_t>(command), reinterpret_cast<void*>(object));
    };
    // A quitting context makes no further application references.
    me.markContextQuitting = [](ZBContext* context) {
        if (context)
            context->MarkNoAppRefs(1);
    };
    GetShellServices().executeNamedAction = [](char const* name, ZbVariant* input, ZbVariant** output,
                                               int32_t caller) { return RunDebugCommand(name, input, output, caller); };
}
