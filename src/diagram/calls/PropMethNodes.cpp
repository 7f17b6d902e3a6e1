#include "diagram/calls/PropMethNodes.h"

#include <charconv>

#include "context/app/TargetRefRequests.h"
#include "diagram/calls/NodeRefClass.h"
#include "diagram/calls/PostedBlock.h"
#include "editor/appres/VIServerTexts.h"
#include "exec/sync/PostedProc.h"

namespace {

// Words both nodes share.
constexpr int32_t kClassWord = 8;
constexpr int32_t kRefWord = 9;
constexpr int32_t kCallerWord = 10;
constexpr int32_t kUIDWord = 11;
// The property node's.
constexpr int32_t kCountWord = 12;
constexpr int32_t kPropsWord = 13;
constexpr int32_t kFailedWord = 14;
constexpr int32_t kFailIndexWord = 15;
constexpr int32_t kOptionWord = 16;
// The invoke node's.
constexpr int32_t kMethodWord = 12;
constexpr int32_t kArgCountWord = 13;
constexpr int32_t kArgsWord = 14;
constexpr int32_t kCallKindWord = 15;
constexpr int32_t kCallIdWord = 16;

// The operation of each class, in the order of NodeRefClass (no project).
template <class Fn>
Fn ClassOperation(NodeRefClass cls, HookSlot<Fn>& vi, HookSlot<Fn>& target, HookSlot<Fn>& app, HookSlot<Fn>& obj) {
    switch (cls) {
        case NodeRefClass::kVI:
            return vi.load();
        case NodeRefClass::kTarget:
            return target.load();
        case NodeRefClass::kApp:
            return app.load();
        default:
            return obj.load();
    }
}

// The class, and the reference made the caller's own; false when the block is
// not a live one or (the block finished with the error) the node cannot go on.
bool NodeReference(ExecPostedProcPB* block, NodeRefClass* cls, uint32_t* ref) {
    if (!block || !ExecPostedProcPBIsValid(block->record))
        return false;
    *cls = NodeRefClassOf(static_cast<int32_t>(PostedWord(block, kClassWord)));
    MgErr const err = *cls == NodeRefClass::kProject
                          ? kProjectItemNodeErr
                          : ResolveNodeRef(*cls, PostedRef(block, kRefWord),
                                           reinterpret_cast<VirtualInstrument*>(PostedWord(block, kCallerWord)),
                                           static_cast<int32_t>(PostedWord(block, kUIDWord)), ref);
    if (err)
        PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(err);
    return err == mgNoErr;
}

DSHeader* CallerDS(ExecPostedProcPB const* block) {
    return block->element ? block->element->ds : nullptr;
}

// The text of a failure without one: the member's line with its id.
void SetMemberErrorText(ExecPostedProcPB* block, unsigned char const* text, int32_t item, int32_t id) {
    if (text && text[0]) {
        SetPostedErrorText(block, text);
        return;
    }
    unsigned char name[16] = {};
    auto const end = std::to_chars(reinterpret_cast<char*>(name + 1), reinterpret_cast<char*>(name + sizeof name), id);
    name[0] = static_cast<unsigned char>(end.ptr - reinterpret_cast<char*>(name + 1));
    unsigned char built[256] = {};
    FillVIServerErrorText(built, item, "<b>%p</b>", name);
    SetPostedErrorText(block, built);
}

int32_t FailingPropertyId(ExecPostedProcPB* block) {
    auto const* const props = reinterpret_cast<ZBObjParamRec const*>(PostedWord(block, kPropsWord));
    uintptr_t const index = PostedWord(block, kFailIndexWord);
    return props && index >= 1 && index <= PostedWord(block, kCountWord) ? props[index - 1].sel.selector : 0;
}

// A result of the server: pending (1) or finished (0).
int32_t Answer(ExecPostedProcPB* block, MgErr err, void* async) {
    PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(err);
    if (err != kPostedPending)
        return 0;
    PostedWord(block, kPostedPendingWord) = reinterpret_cast<uintptr_t>(async);
    return 1;
}

}  // namespace

extern "C" int32_t ZBObjAttrEventProc(ExecPostedProcPB* block) {
    NodeRefClass cls;
    uint32_t ref = 0;
    if (!NodeReference(block, &cls, &ref))
        return 0;
    PropMethOptions const options(PostedWord(block, kOptionWord)
                                      ? PropMethOptions::kLocalCaller | PropMethOptions::kContinueAfterError
                                      : PropMethOptions::kLocalCaller);
    unsigned char errText[256] = {};
    int32_t failed = 0;
    uint32_t failIndex = 0;
    void* async = nullptr;
    auto const attr = ClassOperation(cls, gVIRefAttr, gZBTargetRefAttr, gAppRefAttr, gZBObjRefAttr);
    MgErr const err = attr ? attr(static_cast<int32_t>(PostedWord(block, kClassWord)), ref,
                                  static_cast<uint32_t>(PostedWord(block, kCountWord)),
                                  reinterpret_cast<ZBObjParamRec*>(PostedWord(block, kPropsWord)), options,
                                  CallerDS(block), &failed, &failIndex, errText, &async, block->record)
                           : kPostedNotSupported;
    if (Answer(block, err, async))
        return 1;
    PostedWord(block, kFailedWord) = static_cast<uintptr_t>(failed);
    PostedWord(block, kFailIndexWord) = failIndex;
    if (failed)
        SetPostedErrorText(block, errText);
    return 0;
}

void ZBObjAttrCallback(VIServerCompletion const* result, ExecPostedProcRec* record) {
    ExecPostedProcPB* const block = TakeCompletedBlock(record, result->async, "ZBObjAttrCallback");
    if (!block)
        return;
    PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(result->error);
    PostedWord(block, kFailIndexWord) = result->results[1];
    PostedWord(block, kFailedWord) = result->results[2];
    if (result->results[2])
        SetMemberErrorText(block, result->errorText, kPropertyErrorItem, FailingPropertyId(block));
    EndCompletion(record);
}

extern "C" int32_t ZBObjMethEventProc(ExecPostedProcPB* block) {
    NodeRefClass cls;
    uint32_t ref = 0;
    if (!NodeReference(block, &cls, &ref))
        return 0;
    ZBMethCallRec call;
    call.kind = static_cast<uint32_t>(PostedWord(block, kCallKindWord));
    call.selector = static_cast<int32_t>(PostedWord(block, kMethodWord));
    call.methodId = static_cast<uint32_t>(PostedWord(block, kCallIdWord));
    call.paramCount = static_cast<uint32_t>(PostedWord(block, kArgCountWord));
    call.params = reinterpret_cast<ZBObjParamRec*>(PostedWord(block, kArgsWord));
    unsigned char errText[256] = {};
    void* async = nullptr;
    auto const meth = ClassOperation(cls, gVIRefMeth, gZBTargetRefMeth, gAppRefMeth, gZBObjRefMeth);
    MgErr const err = meth ? meth(static_cast<int32_t>(PostedWord(block, kClassWord)), ref, &call,
                                  PropMethOptions(PropMethOptions::kLocalCaller), CallerDS(block), errText, &async,
                                  block->record)
                           : kPostedNotSupported;
    if (Answer(block, err, async))
        return 1;
    if (err)
        SetPostedErrorText(block, errText);
    return 0;
}

void ZBObjMethCallback(VIServerCompletion const* result, ExecPostedProcRec* record) {
    ExecPostedProcPB* const block = TakeCompletedBlock(record, result->async, nullptr);
    if (!block)
        return;
    PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(result->error);
    if (result->error)
        SetMemberErrorText(block, result->errorText, kMethodErrorItem,
                           static_cast<int32_t>(PostedWord(block, kMethodWord)));
    EndCompletion(record);
}
