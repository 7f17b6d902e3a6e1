// Saved project paths that may be pseudo paths ("<vilib>/..."): resolving
// one to the file it names and comparing two such paths.
#pragma once

#include "manager/report/MgErr.h"

class ZBContext;
struct Path_t;

// Replaces the path by the file the VI locator finds for its last name
// (at the path itself when absolute, else along the context's search
// folders): 0, 7 when no file is found (the path is left unchanged), or the
// error of copying the found path.
MgErr MakePseudoPathAbsolute(Path_t** path, ZBContext* context);

// Whether both paths name the same file: equal paths at once; otherwise a
// pseudo path must share all its names but the marker with the other's
// tail, and resolve to the same file.
bool PseudoPathsEqual(Path_t** a, Path_t** b, ZBContext* context);
