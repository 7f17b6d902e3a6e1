// Gives the data operations, and the flatten nodes of VI code, the context of
// a VI's link identity.
#pragma once

void InstallVIDataContextHook();
