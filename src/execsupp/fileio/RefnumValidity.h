// Whether a refnum value of a kind names a live object: the validity test
// of compiled code. Kinds whose objects live in layers above install their
// test here; until they do, their refnums answer false.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/threads/CookieJar.h"

class DataSpace;
class ZBContext;

struct RefnumValidityHooks {
    HookSlot<bool (*)(ZBContext* context, uint32_t value, int16_t classId)> zbObject{
        "RefnumValidityHooks.zbObject"};
    HookSlot<bool (*)(uint32_t value)> sharewire{"RefnumValidityHooks.sharewire"};
    HookSlot<bool (*)(uint32_t value)> instrumentSession{"RefnumValidityHooks.instrumentSession"};
    HookSlot<bool (*)(uint32_t value)> genericSession{"RefnumValidityHooks.genericSession"};
    // kind 17 a notifier, 18 a queue.
    HookSlot<bool (*)(ZBContext* context, uint32_t value, int32_t kind)> queueOrNotifier{
        "RefnumValidityHooks.queueOrNotifier"};
    HookSlot<bool (*)(uint32_t value)> dynEventReg{"RefnumValidityHooks.dynEventReg"};
    HookSlot<bool (*)(ZBContext* context, uint32_t value)> userEvent{"RefnumValidityHooks.userEvent"};
    HookSlot<bool (*)(uint32_t value)> fifo{"RefnumValidityHooks.fifo"};
};

RefnumValidityHooks& GetRefnumValidityHooks();

// The answer by kind (0 to 34); unknown kinds are reported and answer false.
int32_t IsARefnumOfKind(ZBContext* context, uint32_t value, int32_t kind, int16_t classId);

extern "C" {

int32_t FPIsARefnumDSP(DataSpace* ds, uint32_t value, int32_t kind, int16_t classId);

}  // extern "C"
