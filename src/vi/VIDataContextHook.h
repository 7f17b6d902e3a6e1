// Gives the data operations, the flatten nodes of VI code and the blocks of
// flat descriptors that name a VI as their owner the context of a VI's link
// identity.
#pragma once

void InstallVIDataContextHook();
