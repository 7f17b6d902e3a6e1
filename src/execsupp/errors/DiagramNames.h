// Names of diagram objects read from the string lists of a resource file.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/ZbString.h"

// which 1: string `index` of the 'STR#' list; 0: of the 'DNm#' list, else
// of the 'STR#' list; 2: both ("%p\n[%p]" when they differ). Any other
// which: empty and 0. The lookup's error otherwise (0 when found).
MgErr GetDiagramNameString(RsrcFile_t* file, int32_t listId, int32_t index, PStr out, int32_t which);

// The same from the application resource file.
MgErr GetAppDiagramNameString(int32_t listId, int32_t index, PStr out, int32_t which);
// String `index` of the 'STR#' list of the application resource file.
MgErr GetAppString(int32_t listId, int32_t index, PStr out);
