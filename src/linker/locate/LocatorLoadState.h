// What a locate reads from and records in its load state: the flags, the
// names known to be missing, the replacements, the folders where files were
// found by search and the temporary files the load owns. A null load state
// stands for the load under way (gLoadState), and for nothing when none runs.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

class LinkIdentity;
class LoadState;
struct Path_t;

uint32_t LocatorLoadFlags(LoadState* ls);
bool LocatorIsKnownMissing(LoadState* ls, CPStrList const& names);
void LocatorRecordMissing(LoadState* ls, CPStrList const& names);
void LocatorRecordReplacement(LoadState* ls, LinkIdentity const& requested, LinkIdentity const& found);
// Adds the folder of the found file to the found-folder list of the load
// under way.
void LocatorRecordFoundFolder(Path_t** foundFile);
// The folders of the found-folder list, newest first (the list's own paths).
std::vector<Path_t**> LocatorFoundFolders(LoadState* ls);
// The load takes a copy of the path of a temporary file, which it removes
// at its end; 2 when memory is short, 1 without a load.
MgErr LocatorOwnTempFile(LoadState* ls, Path_t** path);
