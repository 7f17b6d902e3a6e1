#include "exec/core/ExecRunServices.h"

ExecRunHooks gExecRunHooks;
