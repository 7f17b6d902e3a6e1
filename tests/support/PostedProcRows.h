// One posted-procedure row installed, as a layer's table would install it.
#pragma once

#include "execsupp/PostedProcSelector.h"

inline MgErr InstallOnePostedProc(int32_t selector, char const* name, PostedProcFn proc) {
    PostedProcRow const rows[] = {{selector, name, proc}};
    return InstallPostedProcs(rows);
}
