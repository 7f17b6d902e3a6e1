// Where the alias file of a context lies.
#pragma once

#include "manager/path/PathManager.h"

class ZBContext;

// The last name of base with its extension replaced by ".aliases" (a name
// without "." keeps it whole), in the folder of base, into out.
MgErr MakeAliasFilePath(Path_t** base, Path_t** out);
// In this order: the configured "AliasFilePath" of the context, unchecked;
// with bit 0x10 of the context's state flags, the file named after the
// context's default directory path when it exists (none when the context
// stores no such path); else the file named after the application file,
// whether it exists or not. An empty path when none applies.
MgErr GetAliasFilePath(ZBContext* context, Path_t** out);
