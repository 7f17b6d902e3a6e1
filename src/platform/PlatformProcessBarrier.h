// A memory barrier on every running thread of the process at once, for
// structures whose readers must not pay for one: a reader then orders its
// own store before its later loads with a compiler barrier alone, and the
// rare writer makes every thread's stores visible before it reads.
#pragma once

// True once the system runs process-wide barriers for this process
// (registered on the first call); false where it has none, and readers
// then keep their own full barriers.
bool ProcessBarrierAvailable();
// Runs a full barrier on every thread of the process that is running now;
// true when done, false when no process-wide barrier is available.
bool ProcessBarrier();
