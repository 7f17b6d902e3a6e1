// The data operations the descriptors reach through their services.
#pragma once

// Installs the string, substring and path copies in the descriptors'
// services. Call it at start-up, before descriptor operations run.
void InstallDataTDServices();
