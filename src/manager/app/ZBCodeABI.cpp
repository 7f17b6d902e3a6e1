// The layout of the records shared with compiled code. On the 32-bit build
// every size and every offset that code or the engine relies on is fixed;
// on any build the records keep their order and address words stay
// pointer-sized.
#include "manager/app/ZBCodeABI.h"

#include <cstddef>
#include <type_traits>

#define ZB_ABI_AT(record, field, offset) static_assert(offsetof(record, field) == (offset), #record "." #field)

// On every build.
static_assert(std::is_standard_layout_v<QElement> && std::is_standard_layout_v<ExecContext> &&
              std::is_standard_layout_v<VIEntry> && std::is_standard_layout_v<DSHeader> &&
              std::is_standard_layout_v<FakeHandle>);
static_assert(sizeof(QElement::resume) == sizeof(void*) && sizeof(DSHeader::codeEntry) == sizeof(void*) &&
              sizeof(DSHeader::codeBase) == sizeof(void*));
static_assert(sizeof(ExecContext::yieldCountdown) == 4 && sizeof(DSHeader::occurrence) == 4 &&
              sizeof(DSHeader::filterKey) == 4);
static_assert(sizeof(DSInfo) == 204 && sizeof(DCORecord) == 60, "no address words: fixed everywhere");
ZB_ABI_AT(DSInfo, cloneCount, 36);
ZB_ABI_AT(DSInfo, callOffsetIndex, 144);
ZB_ABI_AT(DSInfo, headerWord340, 168);
ZB_ABI_AT(DSInfo, tableBCount, 180);
ZB_ABI_AT(DSInfo, codeOffset, 192);
ZB_ABI_AT(DSInfo, retryOffset, 200);
ZB_ABI_AT(DCORecord, flags, 2);
ZB_ABI_AT(DCORecord, terminal, 7);
ZB_ABI_AT(DCORecord, dataOffset, 8);
ZB_ABI_AT(DCORecord, panelActive, 21);
ZB_ABI_AT(DCORecord, valueOffset, 24);
ZB_ABI_AT(DCORecord, pointerSlot, 32);
ZB_ABI_AT(DCORecord, copyRoutine, 44);
ZB_ABI_AT(DCORecord, copyFlags, 47);
static_assert(offsetof(QElement, next) == 0 && offsetof(FakeHandle, data) == 0 && offsetof(DSHeader, codePtrs) == 0,
              "the first word is the link, the data pointer and the code table");

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ExecContext) == 104);
static_assert(sizeof(QElement) == 56);
static_assert(sizeof(ProbePointEntry) == 8);
static_assert(sizeof(VIEntry) == 80);
static_assert(sizeof(DSHeader) == 376);
static_assert(sizeof(FakeHandle) == 28);

ZB_ABI_AT(ExecContext, runQueue, 4);
ZB_ABI_AT(ExecContext, system, 8);
ZB_ABI_AT(ExecContext, execClass, 12);
ZB_ABI_AT(ExecContext, current, 16);
ZB_ABI_AT(ExecContext, subrCaller, 20);
ZB_ABI_AT(ExecContext, yieldCountdown, 24);
ZB_ABI_AT(ExecContext, thread, 28);
ZB_ABI_AT(ExecContext, running, 32);
ZB_ABI_AT(ExecContext, keepRunning, 36);
ZB_ABI_AT(ExecContext, traceFlags, 48);
ZB_ABI_AT(ExecContext, priority, 52);
ZB_ABI_AT(ExecContext, threadGroup, 56);
ZB_ABI_AT(ExecContext, info, 60);
ZB_ABI_AT(ExecContext, index, 64);
ZB_ABI_AT(ExecContext, nextFree, 68);
ZB_ABI_AT(ExecContext, syncTarget, 72);
ZB_ABI_AT(ExecContext, errorWord, 76);
ZB_ABI_AT(ExecContext, reserved80, 80);
ZB_ABI_AT(ExecContext, externalCall, 84);
ZB_ABI_AT(ExecContext, start, 88);
ZB_ABI_AT(ExecContext, handleOS, 92);
ZB_ABI_AT(ExecContext, wakeEvent, 96);
ZB_ABI_AT(ExecContext, filter, 100);

ZB_ABI_AT(VICallSite, callee, 4);
ZB_ABI_AT(VICallSite, flags, 12);
ZB_ABI_AT(VICallSite, node, 16);
ZB_ABI_AT(VICallSite, word6, 24);

ZB_ABI_AT(QElement, callSite, 4);
ZB_ABI_AT(QElement, ds, 8);
ZB_ABI_AT(QElement, resume, 12);
ZB_ABI_AT(QElement, savedDS, 20);
ZB_ABI_AT(QElement, savedResume, 24);
ZB_ABI_AT(QElement, owner, 28);
ZB_ABI_AT(QElement, callerContext, 32);
ZB_ABI_AT(QElement, shortCount, 36);
ZB_ABI_AT(QElement, level, 40);
ZB_ABI_AT(QElement, state, 41);
ZB_ABI_AT(QElement, abort, 42);
ZB_ABI_AT(QElement, runStage, 44);
ZB_ABI_AT(QElement, index, 48);
ZB_ABI_AT(QElement, holdCount, 52);

ZB_ABI_AT(VIEntry, waiting, 8);
ZB_ABI_AT(VIEntry, owner, 12);
ZB_ABI_AT(VIEntry, element, 16);
ZB_ABI_AT(VIEntry, runQueue, 72);
ZB_ABI_AT(VIEntry, tag, 76);

ZB_ABI_AT(FakeHandle, self, 4);
ZB_ABI_AT(FakeHandle, tag, 8);
ZB_ABI_AT(FakeHandle, raw, 12);
ZB_ABI_AT(FakeHandle, size, 16);
ZB_ABI_AT(FakeHandle, alignment, 20);
ZB_ABI_AT(FakeHandle, allocSize, 24);

ZB_ABI_AT(DSHeader, dataSpace, 4);
ZB_ABI_AT(DSHeader, vi, 8);
ZB_ABI_AT(DSHeader, frontPanel, 12);
ZB_ABI_AT(DSHeader, nextDataSpace, 16);
ZB_ABI_AT(DSHeader, verifier, 20);
ZB_ABI_AT(DSHeader, panelActive, 24);
ZB_ABI_AT(DSHeader, callSiteFlagged, 27);
ZB_ABI_AT(DSHeader, callerHolds, 30);
ZB_ABI_AT(DSHeader, initialized, 31);
ZB_ABI_AT(DSHeader, panelActivity, 33);
ZB_ABI_AT(DSHeader, patchingDisabled, 37);
ZB_ABI_AT(DSHeader, resetMarker, 40);
ZB_ABI_AT(DSHeader, panelNotify, 42);
ZB_ABI_AT(DSHeader, runningMark, 44);
ZB_ABI_AT(DSHeader, lockWordOption, 47);
ZB_ABI_AT(DSHeader, ownPriority, 48);
ZB_ABI_AT(DSHeader, priority, 49);
ZB_ABI_AT(DSHeader, execClass, 50);
ZB_ABI_AT(DSHeader, execSystem, 52);
ZB_ABI_AT(DSHeader, priorityRow, 56);
ZB_ABI_AT(DSHeader, viEntry, 60);
ZB_ABI_AT(DSHeader, viEntry.waiting, 68);
ZB_ABI_AT(DSHeader, viEntry.owner, 72);
ZB_ABI_AT(DSHeader, viEntry.element, 76);
ZB_ABI_AT(DSHeader, viEntry.element.ds, 84);
ZB_ABI_AT(DSHeader, viEntry.element.state, 117);
ZB_ABI_AT(DSHeader, viEntry.element.abort, 118);
ZB_ABI_AT(DSHeader, viEntry.element.index, 124);
ZB_ABI_AT(DSHeader, viEntry.runQueue, 132);
ZB_ABI_AT(DSHeader, viEntry.tag, 136);
ZB_ABI_AT(DSHeader, topElement, 140);
ZB_ABI_AT(DSHeader, topElement.callSite, 144);
ZB_ABI_AT(DSHeader, topElement.ds, 148);
ZB_ABI_AT(DSHeader, topElement.state, 181);
ZB_ABI_AT(DSHeader, topElement.abort, 182);
ZB_ABI_AT(DSHeader, topElement.mark, 183);
ZB_ABI_AT(DSHeader, topElement.index, 188);
ZB_ABI_AT(DSHeader, runCounter, 196);
ZB_ABI_AT(DSHeader, paramTable, 200);
ZB_ABI_AT(DSHeader, profileRecord, 204);
ZB_ABI_AT(DSHeader, globalAccessList, 208);
ZB_ABI_AT(DSHeader, completionRecord, 216);
ZB_ABI_AT(DSHeader, linkedDataSpace, 220);
ZB_ABI_AT(DSHeader, parallelOwner, 224);
ZB_ABI_AT(DSHeader, viPath, 228);
ZB_ABI_AT(DSHeader, waitQueue, 232);
ZB_ABI_AT(DSHeader, highlightTable, 236);
ZB_ABI_AT(DSHeader, probeList, 240);
ZB_ABI_AT(DSHeader, tableDCount, 244);
ZB_ABI_AT(DSHeader, tableACount, 252);
ZB_ABI_AT(DSHeader, tableBCount, 260);
ZB_ABI_AT(DSHeader, cloneCount, 268);
ZB_ABI_AT(DSHeader, clones, 272);
ZB_ABI_AT(DSHeader, byteTableCount, 276);
ZB_ABI_AT(DSHeader, dcoCount, 296);
ZB_ABI_AT(DSHeader, dcoTableOffset, 300);
ZB_ABI_AT(DSHeader, callerDataSpace, 304);
ZB_ABI_AT(DSHeader, initWord308, 308);
ZB_ABI_AT(DSHeader, codeEntry, 312);
ZB_ABI_AT(DSHeader, codeBase, 316);
ZB_ABI_AT(DSHeader, reservationCount, 320);
ZB_ABI_AT(DSHeader, occurrence, 324);
ZB_ABI_AT(DSHeader, runEndWaiter, 328);
ZB_ABI_AT(DSHeader, cleanupTable, 336);
ZB_ABI_AT(DSHeader, infoWord168, 340);
ZB_ABI_AT(DSHeader, infoDataOffset, 344);
ZB_ABI_AT(DSHeader, uniqueId, 348);
ZB_ABI_AT(DSHeader, elementRunQueues, 352);
ZB_ABI_AT(DSHeader, traceRunCount, 356);
ZB_ABI_AT(DSHeader, afterProbes, 360);
ZB_ABI_AT(DSHeader, afterProbeData, 364);
ZB_ABI_AT(DSHeader, typeMap, 368);
ZB_ABI_AT(DSHeader, filterKey, 372);
static_assert(sizeof(ParamTableTerminal) == 8);
ZB_ABI_AT(ParamTable, vi, 4);
ZB_ABI_AT(ParamTable, nextNode, 8);
ZB_ABI_AT(ParamTable, flags, 12);
ZB_ABI_AT(ParamTable, tag, 20);
ZB_ABI_AT(ParamTable, key, 16);
ZB_ABI_AT(ParamTable, cell, 24);
ZB_ABI_AT(ParamTable, terminal, 28);

static_assert(sizeof(ZBErrorCluster) == 12);
ZB_ABI_AT(ZBErrorCluster, code, 4);
ZB_ABI_AT(ZBErrorCluster, source, 8);
ZB_ABI_AT(ZBTimedLoopParams, alarmName, 84);
ZB_ABI_AT(ZBTimedLoopParams, error, 136);
ZB_ABI_AT(ZBTimedLoopParams, primaryKind, 148);
ZB_ABI_AT(ZBTimedLoopParams, secondaryKind, 152);
static_assert(sizeof(ZBTimedDataNode) == 148);
ZB_ABI_AT(ZBTimedDataNode, words, 88);
ZB_ABI_AT(ZBTimedDataNode, ownsHandle, 136);
ZB_ABI_AT(ZBTimedDataNode, word140, 140);
ZB_ABI_AT(ZBTimedDataNode, handle, 144);
#endif
