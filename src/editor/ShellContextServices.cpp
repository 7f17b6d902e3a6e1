/*
 * Gives the context layer the shell's functions for closing VIs, posting work, keeping tag data
 * and running named actions. InstallShellContextServices fills the tables, mostly with small
 * adapters that fit the argument lists together.
 */
#include "editor/ShellContextServices.h"

#include <atomic>
#include <new>

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "editor/AppInfo.h"
#include "editor/CloseOpScope.h"
#include "editor/EventPosting.h"
#include "editor/LinkObjBuckets.h"
#include "editor/MainEventServices.h"
#include "editor/TagDataTable.h"

namespace {

std::atomic<int32_t> s_namedActionCalls{0};

}  // namespace

// Walks all buckets and purges the entries of the context, or of every context for null. With doIt
// at 0 the walk changes nothing.
MgErr CloseContextVIsIn(LinkObjBuckets* buckets, ZBContext* context, int32_t purge, int32_t arg, int32_t doIt) {
    // The linker's close operation takes no name here.
    CloseOpScope closeOp(purge ^ 1, arg, 0);
    if (!buckets)
        return mgNoErr;
    for (int32_t bucket = 0; bucket < LinkObjBuckets::kBucketCount; ++bucket) {
        // Count is asked again on each pass, so a bucket that shrinks during a purge is not read
        // past its end.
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

// Only counts the call and reports success. The output is not written, so the caller must have
// given it a value beforehand.
MgErr ExecuteNamedAction(void const*, char const*, ZbVariant*, ZbVariant**, int32_t) {
    ++s_namedActionCalls;
    return mgNoErr;
}

int32_t ExecuteNamedActionCalls() {
    return s_namedActionCalls.load();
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
    // With nothrow, running out of memory gives null instead of an exception crossing the function
    // pointer.
    s.newTagDataTable = [] { return new (std::nothrow) TagDataTable; };
    s.deleteTagDataTable = [](TagDataTable* table) { delete table; };
    s.setTagDataElement = [](TagDataTable* table, LStr** name, ZbVariant const* value) {
        // Elements set through this service get the tag 0. The table pointer is used unchecked
        // here and in the adapters below, so it must not be null.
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
    // This signature has no registry, so null is passed for it.
    GetShellServices().executeNamedAction = [](char const* name, ZbVariant* input, ZbVariant** output,
                                               int32_t flags) { return ExecuteNamedAction(nullptr, name, input, output, flags); };
}
