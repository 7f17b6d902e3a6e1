/*
 * Opens an application reference for a posted block, choosing by the name word: a null handle, an
 * empty string or a remote name. The first two finish at once, while a remote open goes through
 * the installed hook and may stay pending. A pending open is finished later by the callback, which
 * stores its results through the same helper as the immediate paths.
 */
#include "diagram/calls/AppRefNode.h"

#include <cstring>

#include "context/app/AppRefCore.h"
#include "context/app/ZBContext.h"
#include "diagram/calls/PostedBlock.h"
#include "exec/sync/PostedProc.h"
#include "manager/text/StringLStr.h"

HookSlot<OpenRemoteAppRefFn> gOpenRemoteAppRef{"AppRefNodeHooks.OpenRemoteAppRef"};

namespace {

constexpr int32_t kNameWord = 8;
constexpr int32_t kPortWord = 9;
constexpr int32_t kTimeLimitWord = 10;
constexpr int32_t kOutWord = 11;

// The reference is stored on errors too, so the out word doesn't keep an old value; the text is
// set only with an error.
void Finish(ExecPostedProcPB* block, MgErr err, unsigned char const* text, uint32_t ref) {
    PostedWord(block, kPostedResultWord) = static_cast<uintptr_t>(err);
    if (err)
        SetPostedErrorText(block, text);
    PostedWord(block, kOutWord) = ref;
}

}  // namespace

extern "C" int32_t GetZBAppRefEventProc(ExecPostedProcPB* block) {
    if (!block || !ExecPostedProcPBIsValid(block->record))
        return 0;
    ZBContext* const context = PostedCallerContext(block);
    auto const name = reinterpret_cast<LStrHandle>(PostedWord(block, kNameWord));
    if (!name) {
        // A null context leaves the reference 0, which is reported as mFullErr just like a cookie
        // that couldn't be made.
        uint32_t const ref = context ? NewAppRefCookie(&context->App()) : 0;
        Finish(block, ref ? mgNoErr : mFullErr, nullptr, ref);
        return 0;
    }
    if (LHStrLen(name) == 0) {
        Finish(block, mgNoErr, nullptr, kAllOnesRef);
        return 0;
    }
    unsigned char pname[256] = {};
    LToPStr(*name, pname);
    unsigned char errText[256] = {};
    uint32_t ref = 0;
    void* async = nullptr;
    auto const open = gOpenRemoteAppRef.load();
    // Only the low 16 bits of the port word are passed on: 70000 becomes 4464.
    MgErr const err = open ? open(context, pname, static_cast<uint16_t>(PostedWord(block, kPortWord) & 0xFFFF),
                                  PostedWord(block, kTimeLimitWord), &ref, errText, &async, GetZBAppRefCallback,
                                  block->record)
                           : kPostedNotSupported;
    // Returning 1 leaves the block pending with no result stored; the pending word keeps the
    // operation, and GetZBAppRefCallback fills in the rest.
    if (err == kPostedPending) {
        PostedWord(block, kPostedPendingWord) = reinterpret_cast<uintptr_t>(async);
        return 1;
    }
    Finish(block, err, errText, ref);
    return 0;
}

void GetZBAppRefCallback(AppRefCompletion const* result, ExecPostedProcRec* record) {
    // Null means the block is no longer its caller's, so the results are dropped rather than
    // written into it.
    ExecPostedProcPB* const block = TakeCompletedBlock(record, nullptr, nullptr);
    if (!block)
        return;
    Finish(block, result->error, result->errorText, result->ref);
    EndCompletion(record);
}
