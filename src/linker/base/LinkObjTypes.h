// The four-character type codes of link objects, which codes each kind
// accepts, and the fixed bits of a link object's dynamic flag word.
#pragma once

#include <cstdint>

#include "manager/report/FourCharCode.h"

enum LinkObjTypeCode : uint32_t {
    kLinkObjBase = FourCharCode("BASE"),
    kLinkObjSavable = FourCharCode("SAVE"),
    kLinkObjDownLoadable = FourCharCode("DOWN"),
    kLinkObjVI = FourCharCode("BSVI"),
    kLinkObjLibrary = FourCharCode("LIBR"),
    kLinkObjHeap = FourCharCode("HEAP"),
    kLinkObjDataSpace = FourCharCode("VIDS"),
    kLinkObjCIN = FourCharCode("ZBSB"),
    kLinkObjExtFunc = FourCharCode("XFun"),
    kLinkObjExtLib = FourCharCode("XLib"),
    kLinkObjFilePath = FourCharCode("XFil"),
    kLinkObjOMExtRes = FourCharCode("OXTR"),
    kLinkObjActiveXTLib = FourCharCode("AXTL"),
    kLinkObjDotNetAsm = FourCharCode("DNAS"),
    kLinkObjScriptDLL = FourCharCode("SFTB"),
};

// True when a link object of the kind accepts the filter code: the kind
// itself and every kind above it ('BSVI' accepts 'BSVI', 'DOWN', 'SAVE' and
// 'BASE'). Kinds whose objects also accept their own code ('ZBIN', 'FPHP'
// ...) test that code themselves.
bool LinkObjKindAccepts(uint32_t kind, uint32_t filter);

// Fixed bits of the dynamic flag word.
inline constexpr uint64_t kLinkObjIncomplete = 0x1;        // creation not completed
inline constexpr uint64_t kLinkObjHasLinkErrors = 0x8;     // CheckLinkErrs found errors
inline constexpr uint64_t kLinkObjOnCloseList = 0x10;
inline constexpr uint64_t kLinkObjOnPurgeList = 0x20;
inline constexpr uint64_t kLinkObjConsentVisited = 0x200;
inline constexpr uint64_t kLinkObjRemoving = 0x8000;
inline constexpr uint64_t kLinkObjNeedsRemove = 0x10000;
inline constexpr uint64_t kLinkObjRenameMark = 0x20000;
inline constexpr uint64_t kLinkObjRecalcPending = 0x80000;
inline constexpr uint64_t kLinkObjFrozen = 0x100000;
// Bits 1 to 17: cleared in every object whenever a close operation starts.
inline constexpr uint64_t kLinkObjTransientMarks = 0x3FFFE;
// Bits 21 to 63 are handed out by LinkObj::AllocDynFlag.
inline constexpr uint64_t kLinkObjFirstDynFlag = uint64_t{1} << 21;
inline constexpr uint64_t kLinkObjLastDynFlag = uint64_t{1} << 63;
