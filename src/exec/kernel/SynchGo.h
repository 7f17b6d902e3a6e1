// The synchronous run of a data space's top element on the calling thread,
// for calls from outside the engine.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;

// Runs the top element in the context's kernel loop until it finished,
// then gives the context back what it held before (also inside another
// synchronous run of the same context). 1 without the waiting caller's
// completion record (header offset 216), with nothing changed; else 0.
MgErr SynchGo(ExecContext* context, DataSpace* ds);
