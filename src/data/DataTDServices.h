// The services of the variant and measurement-data layer that the type
// descriptors call: installed at start-up, before any descriptor operation.
#pragma once

// Installs the variant objects, the measurement-data classes and the
// dynamic-data conversion into the descriptors' services.
void InstallDataTDServices();
