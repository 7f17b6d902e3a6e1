/*
 * Gives callers plain functions over the live contexts and over the tree of systems, nodes,
 * processes and contexts. Closing and going on line first check the pointer with ZBContextIsValid,
 * while the searches walk the global context list or descend from a system by name. Untitled names
 * come from a global counter whose numbers are tried against that list until a free name turns up.
 */
#include "context/app/ContextCInterface.h"

#include <cstring>

#include "context/app/ContextServices.h"
#include "context/app/HandleArray.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "manager/app/EventQueue.h"
#include "manager/format/PrintfEntry.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

// Holds the last number handed out, so from the starting value of 1 the first name tried carries
// 2.
int32_t gUntitledZBContextCounter = 1;

namespace {

// A missing name matches nothing, not even another missing name.
bool SameName(unsigned char const* a, unsigned char const* b) {
    return a && b && PStrCmp(a, b) == 0;
}

}  // namespace

extern "C" MgErr CloseZBContextObj(ZBContext** context) {
    if (!context || !*context)
        return mgNoErr;
    // A pointer that is not live has to be caught here, because ReleaseRef below calls into the
    // object.
    if (!ZBContextIsValid(*context)) {
        DebugStream("context/ContextCInterface", __LINE__, _rcsid_, kDWarnInternal)
            << "CloseZBContextObj() parameter zbCntxtPtr is NULL";
        return kContextNotLiveErr;
    }
    (*context)->ReleaseRef();
    *context = nullptr;
    return mgNoErr;
}

MgErr GoOnline(ZBContext* context, int32_t a, int32_t b) {
    return ZBContextIsValid(context) ? context->GoOnline(a, b) : MgErr{kContextNotLiveErr};
}

MgErr PostGoOnline(ZBContext* context, int32_t a, int32_t b) {
    WEvent event = {};
    event.what = kContextEvent;
    event.who = wAPPWIND;
    event.data[0] = kContextEventGoOnline;
    // The pointer travels as an integer, and no reference is taken on the context for the event's
    // lifetime.
    event.data[1] = reinterpret_cast<intptr_t>(context);
    event.data[2] = a;
    event.data[3] = b;
    auto const post = GetContextServices().postEventNested;
    const MgErr err = post ? post(&event, 1, 1, 1) : WPostEventInLoop(&event, 1, 0);
    // Success becomes a nonzero code, so a caller comparing the result with mgNoErr would take a
    // posted request for a failure.
    return err == mgNoErr ? MgErr{kContextPostedErr} : err;
}

bool ZBContextNameInUse(unsigned char const* name) {
    for (ZBContext* context : ZBContextList().Items())
        if (SameName(context->GetName(), name))
            return true;
    return false;
}

int32_t NewUntitledZBContextName(unsigned char* out, unsigned char const* prefix) {
    static constexpr unsigned char kPrefix[] = "\x0b" "AppInstance";
    static constexpr unsigned char kUntitled[] = "\x08" "Untitled";
    do {
        // The sum is unsigned so that it cannot overflow, then cut to 31 bits: after 0x7FFFFFFF it
        // becomes 0, which the next step turns into 1.
        gUntitledZBContextCounter =
            static_cast<int32_t>((static_cast<uint32_t>(gUntitledZBContextCounter) + 1) & 0x7FFFFFFFu);
        if (gUntitledZBContextCounter == 0)
            gUntitledZBContextCounter = 1;
        // Each %p takes a Pascal string here; the default prefix and the number 2 give
        // "AppInstance Untitled  2".
        PPrintf(out, reinterpret_cast<unsigned char const*>("%p %p  %d"), prefix ? prefix : kPrefix, kUntitled,
                gUntitledZBContextCounter);
    } while (ZBContextNameInUse(out));
    return gUntitledZBContextCounter;
}

ZBContext* FindZBContextInSystem(ZBSystem* system, unsigned char const* machine, unsigned char const* name) {
    if (!system || !name || name[0] == 0)
        return nullptr;
    for (CompNode* node : system->Nodes().Items()) {
        // A null machine name admits every node.
        if (machine && !SameName(node->Name(), machine))
            continue;
        for (ZBProcess* process : node->Processes().Items())
            for (ZBContext* context : process->Contexts().Items())
                if (SameName(context->GetName(), name))
                    return context;
    }
    return nullptr;
}

ZBContext* FindContextByPath(Path_t** path, MgErr* errOut) {
    MgErr local = mgNoErr;
    MgErr& err = errOut ? *errOut : local;
    // The failure code is set ahead of the checks so that the early returns report it; it is
    // cleared only once all four levels are known.
    err = kContextPathErr;
    const int32_t depth = FIsAPath(path) ? FDepth(path) : 0;
    if (depth < 1 || depth > 4)
        return nullptr;
    // Each level the path names is found under the one above; the levels
    // above the path, and a component that cannot be read, keep their
    // defaults.
    ZBSystem* system = gDefaultZBSystem;
    CompNode* node = gLocalHost;
    ZBProcess* process = gDefaultZBProcess;
    ZBContext* context = gMyComputerZBContext;
    for (int32_t i = 0; i < depth; ++i) {
        unsigned char name[256] = {};
        if (FNthName(path, i, name) != mgNoErr || name[0] == 0)
            continue;
        // Lines the path up with the bottom of the hierarchy, so its last component is always a
        // context. With depth 2, i = 0 selects 2 (process) and i = 1 selects 3 (context). A lookup
        // that fails leaves null, which the check after the loop turns into failure.
        switch (4 - depth + i) {
            case 0: system = FindZBSystemByName(name); break;
            case 1: node = system ? system->FindCompNode(name, nullptr) : nullptr; break;
            case 2: process = node ? node->FindZBProcess(name) : nullptr; break;
            default: context = process ? process->FindZBContext(name) : nullptr; break;
        }
    }
    if (!system || !node || !process || !context)
        return nullptr;
    err = mgNoErr;
    return context;
}

MgErr GetZBContextPathList(UHandle array) {
    if (!array)
        return mgArgErr;
    const auto count = static_cast<int32_t>(ZBContextList().Size());
    // An empty list is only reported; the array is still resized to 0 elements.
    if (count == 0)
        DebugStream("context/ContextCInterface", __LINE__, _rcsid_, kDWarn) << "Got to have at least one ZBContext";
    UHandle resized = array;
    if (MgErr err = SetHandleArraySize(&resized, count,
                                       [](void* element) { DSDisposeHandle(static_cast<UHandle>(element)); }))
        return err;
    MgErr result = mgNoErr;
    for (int32_t i = 0; i < count && result == mgNoErr; ++i) {
        Path_t** path = nullptr;
        // An exception from GetPath stops here and is returned as an error code.
        try {
            ZBContextList().At(static_cast<std::size_t>(i))->GetPath(&path);
        } catch (...) {
            return mFullErr;
        }
        UHandle text = PathToCString(path);
        FDisposePath(path);
        if (!text)
            return mFullErr;
        const auto length = static_cast<int32_t>(std::strlen(reinterpret_cast<char const*>(*text)));
        // The element address is worked out afresh on each pass, so no pointer into the array is
        // kept across allocations.
        if (length > 0)
            result = LStrFromPtr(reinterpret_cast<LStr***>(&HandleArrayElements(array)[i]), length, *text);
        DSDisposeHandle(text);
    }
    return result;
}

// Compares node objects rather than names, so two nodes of the same name count as different
// machines.
bool ZBContextsOnSameMachine(ZBContext* a, ZBContext* b) {
    return a && b && a->GetCompNode() == b->GetCompNode();
}

unsigned char const* GetZBContextMachineName(ZBContext* context) {
    static const unsigned char kNone[1] = {0};
    CompNode* const node = context ? context->GetCompNode() : nullptr;
    return node ? node->Name() : kNone;
}
