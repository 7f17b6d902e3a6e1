// The linker's step of the engine's start-up and shutdown: the hash table of
// the link graph and the linker's settings.
#pragma once

#include "manager/report/MgErr.h"

// Before any link object exists: makes the hash table (2 when memory
// failed), registers the link-reference kinds of the linker's libraries
// and reads "ReportMovingVIs" and "RelaxQualifiedNameMatching".
MgErr InitLinker();
// After the last link object is gone: destroys the table, then reports the
// link identities still held.
void UnInitLinker();
