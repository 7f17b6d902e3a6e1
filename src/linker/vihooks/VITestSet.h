// The test set of a context: its VIs in a doubly linked list through the
// VIs' test-set links, each after the subVIs it calls that are on the list,
// so that walking from the tail meets callers before their subVIs. The
// context holds the head and the tail. Probe VIs never go on it. Changed on
// the user-interface thread only, under TestSetMutex.
#pragma once

#include <cstdint>
#include <mutex>

class VirtualInstrument;
class ZBContext;

// Puts the VI on its context's test set behind the last of its callees on
// the set; callers already on the set that now stand before it move behind
// it. Reports a VI without a context or already on the set.
void AddToTestSet(VirtualInstrument* vi);
// 1 when the VI was on the set and is taken off.
int32_t RemoveFromTestSet(VirtualInstrument* vi);

// Taken while a test set changes and by walks of the sets from other threads.
std::recursive_mutex& TestSetMutex();

VirtualInstrument* TestSetHead(ZBContext const* context);
VirtualInstrument* TestSetTail(ZBContext const* context);
int32_t TestSetCount(ZBContext const* context);

// 1 when the pointer is a VI on some context's test set or a clone hanging
// off one; 0 for null. Walks every set: not for use inside a loop over VIs.
int32_t IsValidVI(VirtualInstrument const* p);
