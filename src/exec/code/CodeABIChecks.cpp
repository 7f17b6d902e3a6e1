// The engine's own records against the declarations compiled code is built
// with (manager/app/ZBCodeABI.h), so that neither side can drift.
#include <cstddef>
#include <type_traits>

#include "exec/code/CodeBlock.h"
#include "exec/code/VICodePtrs.h"
#include "exec/sched/GenCallbacks.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/ProcessorGlue.h"

#define ZB_CODE_WORD_AT(record, field, word) \
    static_assert(offsetof(record, field) == (word) * sizeof(CodeWord), #record "." #field)

static_assert(kZBCallbackCount == kGenCallbackCount && sizeof(ZBCallbackTable) == sizeof gGenCallbacks);

static_assert(sizeof(ZBCodeProc) == sizeof(CompiledCodeProc) &&
              std::is_same_v<std::invoke_result_t<CompiledCodeProc, void*, void*, void*, void*>,
                             std::invoke_result_t<ZBCodeProc, DSHeader*, int32_t const*, QElement*,
                                                  ZBCallbackTable const*>>);
static_assert(sizeof(ExecContext::yieldCountdown) == sizeof(int32_t), "the countdown compiled code polls");

static_assert(sizeof(ZBCodePtrs) == sizeof(VICodePtrs) && kZBCodePtrsSlots == kVICodePtrsSlots);
static_assert(offsetof(VICodePtrs, run) == kZBCodePtrsRun * sizeof(void*));
static_assert(offsetof(VICodePtrs, codeEntry) == kZBCodePtrsCodeEntry * sizeof(void*));
static_assert(offsetof(VICodePtrs, initCodePtrs) == kZBCodePtrsInitCodePtrs * sizeof(void*));

static_assert(sizeof(ZBCodeBlockHeader) == kCodeHeaderWords * sizeof(CodeWord));
static_assert(kZBCodeEntryVerifier == kCodeEntryVerifier && kZBCodeEndVerifier == kCodeEndVerifier);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, initCodePtrs, kCodeInitCodePtrsWord);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, processor, kCodeProcessorWord);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, relocations, kCodeRelocationWord);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, loadAddress, kCodeLoadAddressWord);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, oldProcessor, kCodeOldProcessorWord);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, verifier, kCodeVerifierWord);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, vi, kCodeVIWord);
ZB_CODE_WORD_AT(ZBCodeBlockHeader, codeEnd, kCodeEndWord);

static_assert(sizeof(ZBCodeEnd) == kCodeEndWords * sizeof(CodeWord));
ZB_CODE_WORD_AT(ZBCodeEnd, verifier, kCodeEndVerifierWord);
ZB_CODE_WORD_AT(ZBCodeEnd, vi, kCodeEndVIWord);
ZB_CODE_WORD_AT(ZBCodeEnd, table, kCodeEndTableWord);
ZB_CODE_WORD_AT(ZBCodeEnd, typeMap, kCodeEndTypeMapWord);
ZB_CODE_WORD_AT(ZBCodeEnd, offset, kCodeEndOffsetWord);
