// Pseudo paths: paths whose first component is a marker such as "<vilib>",
// turned into real paths through a directory chain or the shell's table.
#pragma once

#include "manager/report/MgErr.h"

class DirChain;
struct Path_t;

// True when the path's first component is "<" name ">".
bool FIsPseudoPath(Path_t** path);
// Resolves the pseudo path in the variable in place through the chain, or
// through the shell's table without one: 0 or the resolver's error (53 while
// the shell resolves none).
MgErr FResolvePseudoPath(Path_t*** path, DirChain* chain);
