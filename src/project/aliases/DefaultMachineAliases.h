// The engine's alias table, read from the alias file on first demand. It
// lives until the last reference taken with Acquire goes; the next demand
// reads the file again. Calls that take no reference work on the table
// under the lock that guards its making and deletion, so no caller ever
// holds a table that is gone.
#pragma once

#include <functional>

#include "manager/report/MgErr.h"
#include "project/aliases/MachineAliases.h"

class ZBContext;

// Without an alias file path for the context nothing is made: null, and
// the next demand tries again. The same table whatever the context, once
// made.
MachineAliases* AcquireDefaultMachineAliases(ZBContext* context);
// The reference Acquire gave; at the last the table is deleted.
void ReleaseDefaultMachineAliases();
// The operation's result on the table; 7 when there is none.
MgErr WithDefaultMachineAliases(ZBContext* context, std::function<MgErr(MachineAliases&)> const& op);
// Deletes the table whatever its references, at shutdown.
void DisposeDefaultMachineAliases();
