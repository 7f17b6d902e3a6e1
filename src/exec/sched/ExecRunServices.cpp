/*
 * Defines the one hook table that installers and callers share.
 */
#include "exec/sched/ExecRunServices.h"

ExecRunHooks gExecRunHooks;
