#include "exec/code/CodeBlockProfile.h"

#include "manager/report/NativeBytes.h"

MgErr CodeBlockProcessor(uint8_t const* block, int32_t size, CodeWord* processor) {
    *processor = 0;
    if (!block || size < 0 || static_cast<size_t>(size) < kCodeHeaderWords * sizeof(CodeWord))
        return mgArgErr;
    auto const word = [block](size_t n) { return zb::LoadNative<CodeWord>(block + n * sizeof(CodeWord)); };
    *processor = word(kCodeVerifierWord) == kCodeEntryVerifier ? word(kCodeProcessorWord) : word(kCodeOldProcessorWord);
    return mgNoErr;
}

MgErr CheckCodeBlockProcessor(uint8_t const* block, int32_t size, int32_t* loadError) {
    CodeWord processor = 0;
    bool const ours = CodeBlockProcessor(block, size, &processor) == mgNoErr && processor == kZBProcessorCode;
    if (loadError)
        *loadError = ours ? 0 : kLoadErrWrongProcessor;
    return ours ? mgNoErr : kVILoadFailedErr;
}
