// Gives the data operations the context of a VI's link identity.
#pragma once

void InstallVIDataContextHook();
