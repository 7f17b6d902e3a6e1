// The I/O-name module's start and stop, and the hooks through which the
// shell reaches them.
#pragma once

#include "manager/report/MgErr.h"

// The tag-list lock and the refnum-object lock made, the built-in driver
// folders allowed; 0 or the error of making the lock.
MgErr InitIONames();
// The depot with its lists, string table and lock, then the driver modules
// and the tag lists' VISA session with its library.
void ShutdownIONames();

// Enters the start and stop into the shell's start-up and shutdown, the
// targets' tag service, the tag listeners into the host-target close and the
// remote tag record into its request and reply.
void InstallIONameServices();
