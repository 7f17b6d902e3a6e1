// What VI entry points and engine clients need of VI references, as far as
// the VI server is built.
#pragma once

// Fills the entry points' reference services and the clients' open by path.
void InstallEntryPointVIRefs();
