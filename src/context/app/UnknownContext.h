// The context used where no particular one is known.
#pragma once

#include "context/app/HierarchyOpen.h"

// Designates the context to use where none is known: from the start that of
// the local machine.
extern ZBContext** gUnknownZBContext;
