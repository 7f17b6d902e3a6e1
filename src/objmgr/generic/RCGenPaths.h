// Paths of the libraries that registered refnum kinds name: a directory text
// with either separator, ".." steps and pseudo-path elements turned into a
// path, and a path turned back into text without its leading "/".
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

// The index of the next "/" or "\" at or after start, or of the end.
int32_t NextPathSeparator(char const* text, int32_t start);

// Replaces *path by an absolute path made from the base (without its last
// component; not used for an empty text or one that starts with "<"), the
// components of the text and the name (skipped when null or empty). ".."
// drops the last component; "<x>:" becomes "<x>"; empty components are
// skipped (an empty component would mean the parent folder). 1 for a
// component longer than 255 characters or a path that cannot hold it, 2
// without memory; *path is null on failure.
MgErr BuildPathFromText(Path_t*** path, Path_t** base, char const* text, char const* name);

// The path's text without its leading "/" (kept when it is the whole text)
// in a new pointer block (*text, the caller's): 0; nothing for a null path
// or output, or when the path has no text; 2 without memory.
MgErr PathToTextNoLeadingSlash(Path_t** path, char** text);
