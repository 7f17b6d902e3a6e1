// Whether external libraries may be unloaded: the settings record's
// "inhibitDLLUnload" keeps them loaded for the life of the process.
#pragma once

// True unless unloading of external libraries is inhibited.
bool ExtCodeUnloadingAllowed();

// The engine's start-up: the external-code loader asks it before unloading.
void InstallExtCodeUnloadingServices();
