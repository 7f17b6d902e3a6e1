// The look-up of a call-library node's functions in its library, by name or
// through the library's aliases.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/StringSupport.h"
#include "platform/PlatformModules.h"

// The address of the function, or null. An empty name gives null without an
// error. A name the library does not export is looked up through its alias
// table (alias names and their targets, loaded into the two handles the
// first time one is needed and kept there for the caller to free): the
// target of the same index is looked up instead. err receives the look-up's
// error, 0 when the alias's target was found.
void* LookupLibFunction(MODULE_ID library, char const* libraryPath, char const* name, CPStrHandle* aliasNames,
                        LStrArrayHandle* aliasTargets, MgErr* err);
// The same with the name in a long string (null or empty: no address, no error).
void* LookupLibFunction(MODULE_ID library, char const* libraryPath, LStrHandle name, CPStrHandle* aliasNames,
                        LStrArrayHandle* aliasTargets, MgErr* err);

// Frees the alias tables a look-up loaded.
void DisposeLibAliases(CPStrHandle* aliasNames, LStrArrayHandle* aliasTargets);

// The index of the first member of the list equal to the name.
bool FindNameInCPStr(CPStrHandle list, ConstPStr name, int32_t* index);
