// The refnums of the notation: a new writable refnum of the node's kind and
// clauses, its {TYPE} built by the caller (empty for {null} or none).
#pragma once

#include <string>

#include "typedesc/builtin/TDNotationNode.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The assembly of "assembly corelib": the platform's core library.
std::string TDNotationCoreLibraryAssembly();

// False with *error when the kind is unknown or its clauses do not fit it.
bool MakeTDNotationRefnum(TDNotationNode const& node, TDR const& type, TDW* refnum, std::string* error);
