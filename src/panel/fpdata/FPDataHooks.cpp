#include "panel/fpdata/FPDataHooks.h"

FPDataHooks gFPDataHooks;
