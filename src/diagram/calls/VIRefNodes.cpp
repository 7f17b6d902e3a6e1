#include "diagram/calls/VIRefNodes.h"

#include "context/app/ZBContext.h"
#include "diagram/calls/NodeRefClass.h"
#include "diagram/calls/PostedBlock.h"
#include "diagram/calls/VIPathResolve.h"
#include "editor/appres/VIServerTexts.h"
#include "exec/sync/PostedProc.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "vi/LinkNameSegments.h"
#include "vi/VirtualInstrument.h"

namespace {

// Open VI Reference's words.
constexpr int32_t kByNameWord = 8;
constexpr int32_t kPathOrNameWord = 9;
constexpr int32_t kPasswordWord = 10;
constexpr int32_t kOptionsWord = 11;
constexpr int32_t kTypeMapWord = 12;
constexpr int32_t kTypeIndexWord = 13;
constexpr int32_t kAppWord = 14;
constexpr int32_t kCallerWord = 15;
constexpr int32_t kOutWord = 16;
// Close Reference's.
constexpr int32_t kClassWord = 8;
constexpr int32_t kRefWord = 9;

constexpr uint32_t kCallerOptionsMask = 63;
constexpr uint32_t kNodeOpenOptions = 0x300;

unsigned char const* QualifiedName(ExecPostedProcPB* block) {
    auto const h = reinterpret_cast<unsigned char**>(PostedWord(block, kPathOrNameWord));
    return h ? *h : nullptr;
}

MgErr OpenByName(ExecPostedProcPB* block, uint32_t app, TDR const& type, uint32_t options, uint32_t* out,
                 unsigned char* errText, void** async) {
    unsigned char const* const name = QualifiedName(block);
    CPStrList list;
    ZBSubString const text(name ? static_cast<void const*>(name + 1) : "", name ? name[0] : 0);
    if (MgErr const err = DelimitedNameToCPStrList(text, &list))
        return err;
    auto const open = gVIRefOpenByName.load();
    return open ? open(app, &list, type, options, reinterpret_cast<LStr**>(PostedWord(block, kPasswordWord)),
                       reinterpret_cast<VirtualInstrument*>(PostedWord(block, kCallerWord)), out, errText, async,
                       block->record)
                : kPostedNotSupported;
}

MgErr OpenByPath(ExecPostedProcPB* block, uint32_t app, TDR const& type, uint32_t options, uint32_t* out,
                 unsigned char* errText, void** async) {
    auto* const caller = reinterpret_cast<VirtualInstrument*>(PostedWord(block, kCallerWord));
    Path_t** path = nullptr;
    if (MgErr const err = ResolveVIPath(caller, reinterpret_cast<Path_t**>(PostedWord(block, kPathOrNameWord)), &path))
        return err;
    auto const open = gVIRefOpenByPath.load();
    MgErr const err = open ? open(app, path, type, options, reinterpret_cast<LStr**>(PostedWord(block, kPasswordWord)),
                                  caller, out, errText, async, block->record)
                           : kPostedNotSupported;
    FDestroyPath(&path);
    return err;
}

// All ones: the calling VI's application.
uint32_t TargetApp(ExecPostedProcPB* block) {
    uint32_t const app = PostedRef(block, kAppWord);
    auto const* const caller = reinterpret_cast<VirtualInstrument const*>(PostedWord(block, kCallerWord));
    ZBContext* const context = caller ? caller->GetContext() : nullptr;
    return app == kAllOnesRef && context ? context->App().SelfRef() : app;
}

// The text of an open that failed without one: the path's or the name's.
void FillOpenErrorText(ExecPostedProcPB* block, unsigned char* errText) {
    if (PostedWord(block, kByNameWord))
        FillVIServerErrorText(errText, kVINameErrorItem, "<b>%p</b>", QualifiedName(block));
    else
        FillVIServerErrorText(errText, kVIPathErrorItem, "<b>%z</b>",
                              reinterpret_cast<Path_t**>(PostedWord(block, kPathOrNameWord)));
}

MgErr ReleaseOf(NodeRefClass cls, int32_t classId, uint32_t ref) {
    HookSlot<RefReleaseFn>* const slots[] = {&gVIRefRelease, &gProjRefRelease, &gZBTargetRefRelease,
                                             &gZBAppRefRelease, &gZBObjRefRelease};
    auto const release = slots[static_cast<int>(cls)]->load();
    return release ? release(classId, ref) : kPostedNotSupported;
}

}  // namespace

extern "C" int32_t GetVIRefEventProc(ExecPostedProcPB* block) {
    if (!block || !ExecPostedProcPBIsValid(block->record))
        return 0;
    PostedWord(block, kOutWord) = 0;
    unsigned char errText[256] = {};
    uint32_t ref = 0;
    void* async = nullptr;
    TDR const type = PostedType(block, kTypeMapWord, kTypeIndexWord);
    uint32_t const options = (PostedRef(block, kOptionsWord) & kCallerOptionsMask) | kNodeOpenOptions;
    auto const open = PostedWord(block, kByNameWord) ? OpenByName : OpenByPath;
    MgErr const err = open(block, TargetApp(block), type, options, &ref, errText, &async);
    PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(err);
    if (err == kPostedPending) {
        PostedWord(block, kPostedPendingWord) = reinterpret_cast<uintptr_t>(async);
        return 1;
    }
    if (err)
        SetPostedErrorText(block, errText);
    PostedWord(block, kOutWord) = ref;
    return 0;
}

void GetVIRefCallback(VIServerCompletion const* result, ExecPostedProcRec* record) {
    ExecPostedProcPB* const block = TakeCompletedBlock(record, result->async, "GetVIRefCallback");
    if (!block)
        return;
    PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(result->error);
    PostedWord(block, kOutWord) = result->results[0];
    if (result->error) {
        unsigned char errText[256] = {};
        if (result->errorText && result->errorText[0])
            SetPostedErrorText(block, result->errorText);
        else {
            FillOpenErrorText(block, errText);
            SetPostedErrorText(block, errText);
        }
    }
    EndCompletion(record);
}

extern "C" int32_t ReleaseVIRefEventProc(ExecPostedProcPB* block) {
    if (!block || !ExecPostedProcPBIsValid(block->record))
        return 0;
    auto const classId = static_cast<int32_t>(PostedWord(block, kClassWord));
    uint32_t const ref = PostedRef(block, kRefWord);
    NodeRefClass const cls = NodeRefClassOf(classId);
    if (cls == NodeRefClass::kVI) {
        if (auto const clear = gVIRefClearFlags.load())
            clear(ref, kVIRefRemoteRunDoneFlag);
    }
    MgErr const err = ReleaseOf(cls, classId, ref);
    // Closing a VI reference may end the caller's own instance.
    if (cls != NodeRefClass::kVI || ExecPostedProcPBIsValid(block->record))
        PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(err);
    return 0;
}
