// The registration of the shared-variable link-reference kinds.
#pragma once

// Registers their codes; once, however often it is called. The start-up
// calls it right after InitLinker, before any VI loads.
void RegisterVariableRefTypes();
