// Fills FPConnectionHooks with the services of the folders above the
// connections.
#pragma once

void InstallFPConnectionHooks();
