#include "exec/code/CodeHandles.h"

#include <cstring>

#include "exec/sched/FakeHandleRecord.h"
#include "manager/report/ProcessorGlue.h"
#include "platform/PlatformCodeMemory.h"

namespace {

MgErr Switch(uint8_t* block, int32_t size, bool writable) {
    if (!writable)
        FlushCodeCache(block, static_cast<uint32_t>(size));
    auto const access = writable ? PlatformCodeAccess::kReadWrite : PlatformCodeAccess::kReadExecute;
    return PlatformCodeProtect(block, access) == 0 ? mgNoErr : mFullErr;
}

}  // namespace

CodeWriteWindow::CodeWriteWindow(uint8_t* block, int32_t size)
    : block_(block),
      size_(size),
      code_(block && PlatformCodeAccessOf(block) != PlatformCodeAccess::kNone),
      open_(!code_ || Switch(block, size, true) == mgNoErr) {}

CodeWriteWindow::~CodeWriteWindow() {
    if (code_ && open_)
        Switch(block_, size_, false);
}

extern "C" {

MgErr NewCodeHandle(int32_t size, UHandle* code) {
    if (!code)
        return mgArgErr;
    *code = nullptr;
    if (size < 0)
        return mgArgErr;
    auto* const record = reinterpret_cast<FakeHandleRecord*>(DSNewPClr(sizeof(FakeHandleRecord)));
    if (!record)
        return mFullErr;
    record->Init();
    if (MgErr err = record->AllocateCode(size)) {
        DSDisposePtr(reinterpret_cast<UPtr>(record));
        return err;
    }
    *code = record->Handle();
    return mgNoErr;
}

MgErr NewCodeHandleFromBytes(void const* bytes, int32_t size, UHandle* code) {
    if (!bytes && size > 0)
        return mgArgErr;
    if (MgErr err = NewCodeHandle(size, code))
        return err;
    if (size > 0)
        std::memcpy(**code, bytes, static_cast<size_t>(size));
    if (MgErr err = SetCodeHandleWritable(*code, 0)) {
        DisposeFakeHandle(*code);
        *code = nullptr;
        return err;
    }
    return mgNoErr;
}

MgErr SetCodeHandleWritable(UHandle code, int32_t writable) {
    FakeHandleRecord* const record = FakeHandleOf(code);
    if (!record || !record->HoldsCode())
        return mgArgErr;
    return Switch(static_cast<uint8_t*>(record->data), record->Size(), writable != 0);
}

}  // extern "C"
