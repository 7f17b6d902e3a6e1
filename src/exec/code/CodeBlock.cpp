#include "exec/code/CodeBlock.h"

#include "exec/code/CodeHandles.h"
#include "exec/code/CodeRelocation.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/FakeHandleRecord.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/code/RelocationSites.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/CodeBlock";
constexpr size_t kHeaderBytes = kCodeHeaderWords * sizeof(CodeWord);
constexpr size_t kCodeEndBytes = kCodeEndWords * sizeof(CodeWord);

DebugStream Report(int line = __builtin_LINE()) {
    return DebugStream(kFile, line, _rcsid_, kDPrintf);
}

CodeWord LoadWord(uint8_t const* record, size_t word) {
    return zb::LoadNative<CodeWord>(record + word * sizeof(CodeWord));
}

void StoreWord(uint8_t* record, size_t word, CodeWord value) {
    zb::StoreNative(record + word * sizeof(CodeWord), value);
}

template <class T>
CodeWord AddressWord(T* p) {
    return reinterpret_cast<CodeWord>(p);
}

// Written only where the whole record lies inside the block.
void BindCodeEnd(uint8_t* block, size_t size, DSHeader const* header) {
    CodeWord const at = LoadWord(block, kCodeEndWord);
    if (at > size || kCodeEndBytes > size - at) {
        Report() << "CodeEnd lies outside the code block: " << at;
        return;
    }
    uint8_t* const end = block + at;
    if (LoadWord(end, kCodeEndVerifierWord) != kCodeEndVerifier) {
        Report() << "CodeEnd has wrong verifier";
        return;
    }
    StoreWord(end, kCodeEndVIWord, AddressWord(header->vi));
    StoreWord(end, kCodeEndTableWord, AddressWord(gGenCallbacks));
    StoreWord(end, kCodeEndTypeMapWord, AddressWord(header->typeMap));
    if (LoadWord(end, kCodeEndOffsetWord) != at)
        Report() << "CodeEnd does not look right!";
}

bool HoldsHeader(uint8_t const* block, int32_t size) {
    return block && size >= 0 && static_cast<size_t>(size) >= kHeaderBytes;
}

}  // namespace

uint8_t* CodeBlockOf(UHandle code, int32_t* size) {
    *size = 0;
    if (!code)
        return nullptr;
    int32_t bytes = 0;
    if (FakeHandleOf(code))
        bytes = FakeHandleSize(code);
    else if (DSHandleIsValid(code))
        bytes = DSGetHandleSize(code);
    else
        return nullptr;
    uint8_t* const block = *code;
    if (block)
        *size = bytes;
    return block;
}

MgErr BindCodeBytes(uint8_t* block, int32_t size, DSHeader** dataSpace) {
    if (!HoldsHeader(block, size) || !dataSpace || !*dataSpace)
        return mgArgErr;
    DSHeader const* const header = *dataSpace;
    auto* const vi = static_cast<VirtualInstrument*>(header->vi);
    CodeWriteWindow const window(block, size);
    if (!window.Open())
        return mFullErr;
    if (LoadWord(block, kCodeVerifierWord) != kCodeEntryVerifier) {
        Report() << "CodeEntry has wrong verifirer";
    } else {
        StoreWord(block, kCodeVIWord, AddressWord(vi));
        BindCodeEnd(block, static_cast<size_t>(size), header);
    }
    StoreWord(block, kCodeLoadAddressWord, AddressWord(block));
    if (ExecVIFlags(vi) & kVIFlagCodeUnusable)
        return mgNoErr;
    CodeWord const list = LoadWord(block, kCodeRelocationWord);
    if (list != 0 && PatchRelocationList(ProfileRelocationSites(), block, size, list, AddressWord(block)) != 0)
        ExecSetVIFlags(vi, ExecVIFlags(vi) | kVIFlagCodeUnusable | kVIFlagBadRelocation);
    return mgNoErr;
}

MgErr BindCodeBlock(UHandle code, DSHeader** dataSpace) {
    int32_t size = 0;
    uint8_t* const block = CodeBlockOf(code, &size);
    return BindCodeBytes(block, size, dataSpace);
}

MgErr UnbindCodeBlock(UHandle code) {
    int32_t size = 0;
    uint8_t* const block = CodeBlockOf(code, &size);
    if (!HoldsHeader(block, size))
        return mgArgErr;
    CodeWriteWindow const window(block, size);
    if (!window.Open())
        return mFullErr;
    StoreWord(block, kCodeLoadAddressWord, 0);
    return mgNoErr;
}
