#include "diagram/calls/AppRefNode.h"

#include <cstring>

#include "context/app/AppRefCore.h"
#include "context/app/ZBContext.h"
#include "diagram/calls/AsyncVIServerNodes.h"
#include "exec/sync/PostedProc.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "vi/VirtualInstrument.h"

HookSlot<OpenRemoteAppRefFn> gOpenRemoteAppRef{"AppRefNodeHooks.OpenRemoteAppRef"};

namespace {

constexpr int32_t kPendingWord = 4;
constexpr int32_t kErrSourceWord = 7;
constexpr int32_t kNameWord = 8;
constexpr int32_t kPortWord = 9;
constexpr int32_t kTimeLimitWord = 10;
constexpr int32_t kOutWord = 11;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr MgErr kNotSupported = 53;
constexpr MgErr kPending = 55;

uintptr_t& Word(ExecPostedProcPB* block, int32_t i) {
    return reinterpret_cast<uintptr_t*>(block)[i];
}

ZBContext* CallerContext(ExecPostedProcPB* block) {
    QElement const* const e = block->element;
    auto const* const vi = e && e->ds ? static_cast<VirtualInstrument const*>(e->ds->vi) : nullptr;
    return vi ? vi->GetContext() : nullptr;
}

// A nonempty Pascal text into the block's error-source handle.
void SetErrorText(ExecPostedProcPB* block, unsigned char const* text) {
    if (!text || text[0] == 0)
        return;
    auto handle = reinterpret_cast<UHandle>(Word(block, kErrSourceWord));
    if (DSSetHandleSizeOrNewHandle(&handle, static_cast<uint32_t>(4 + text[0])) != mgNoErr)
        return;
    auto const s = reinterpret_cast<LStrHandle>(handle);
    (*s)->cnt = text[0];
    std::memcpy((*s)->str, text + 1, text[0]);
    Word(block, kErrSourceWord) = reinterpret_cast<uintptr_t>(handle);
}

void Finish(ExecPostedProcPB* block, MgErr err, unsigned char const* text, uint32_t ref) {
    Word(block, kPostedResultWord) = static_cast<uintptr_t>(err);
    if (err)
        SetErrorText(block, text);
    Word(block, kOutWord) = ref;
}

}  // namespace

extern "C" int32_t GetZBAppRefEventProc(ExecPostedProcPB* block) {
    if (!block || !ExecPostedProcPBIsValid(block->record))
        return 0;
    ZBContext* const context = CallerContext(block);
    auto const name = reinterpret_cast<LStrHandle>(Word(block, kNameWord));
    if (!name) {
        uint32_t const ref = context ? NewAppRefCookie(&context->App()) : 0;
        Finish(block, ref ? mgNoErr : mFullErr, nullptr, ref);
        return 0;
    }
    if (LHStrLen(name) == 0) {
        Finish(block, mgNoErr, nullptr, kAllOnes);
        return 0;
    }
    unsigned char pname[256] = {};
    LToPStr(*name, pname);
    unsigned char errText[256] = {};
    uint32_t ref = 0;
    void* async = nullptr;
    auto const open = gOpenRemoteAppRef.load();
    MgErr const err = open ? open(context, pname, static_cast<uint16_t>(Word(block, kPortWord) & 0xFFFF),
                                  Word(block, kTimeLimitWord), &ref, errText, &async, GetZBAppRefCallback,
                                  block->record)
                           : kNotSupported;
    if (err == kPending) {
        Word(block, kPendingWord) = reinterpret_cast<uintptr_t>(async);
        return 1;
    }
    Finish(block, err, errText, ref);
    return 0;
}

void GetZBAppRefCallback(AppRefCompletion const* result, ExecPostedProcRec* record) {
    if (!ExecPostedProcPBIsValid(record)) {
        ExecPostedProcRec::ReleasePB(record);
        return;
    }
    ExecPostedProcPB* const block = record->block;
    Word(block, kPendingWord) = 0;
    Finish(block, result->error, result->errorText, result->ref);
    ExecPostedProcRec::SignalDone(record);
    ExecPostedProcRec::ReleasePB(record);
}
