// Spare counts: counts of interned objects that many threads take and drop at
// once ("hot" objects), kept per thread so that the threads stop fighting
// over one counter.
//
// A thread that needs a count on a hot object takes a batch from the
// object's counter into a slot of its own and hands the counts out from
// there; counts it gives back go into the slot too. The object's counter
// thus holds its holders' counts plus every slot's spares, so it never drops
// below what the holders own. The spares stay counted until a purge (or the
// thread's end) drains them back into the counters, after which a counter
// that only its dictionary holds reads 1 again. A slot whose object has gone
// holds no spare: a purge claims only an object without spares, and no one
// can put spares on an object nobody holds.
#pragma once

#include <cstdint>

class TDRefCountedObj;

namespace SpareCounts {

// One count on obj, which the caller knows to be held.
void Take(TDRefCountedObj* obj);
// One count on obj unless its counter is 0 (claimed); false then.
bool TakeIfHeld(TDRefCountedObj* obj);
// Gives one count back; true when that was the object's last one, which the
// caller then deletes.
bool Give(TDRefCountedObj* obj);
// The spares of obj that the threads keep.
uint32_t Of(TDRefCountedObj const* obj);
// Gives every thread's spares back to their objects and deletes the objects
// they alone kept; never while a dictionary's mutex is held.
void DrainAll();

}  // namespace SpareCounts
