// The VI server's references, as far as they are built: VI references and
// application references, each a cookie of its own jar. Installed into the
// context layer's services by InstallVIServerServices, which also lets read
// variants resolve application references to their contexts; the jars live
// from InitVIServerRefs to DisposeVIServerRefs.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ThisApp;
class VirtualInstrument;

MgErr InitVIServerRefs();
void DisposeVIServerRefs();

// A new VI reference of the VI in the application: its cookie. 2 when none
// can be made, 1 for a null VI or output.
MgErr NewVIRef(VirtualInstrument* vi, ThisApp* app, uint32_t* cookie, uint32_t* flags);
// The VI a VI-reference cookie names, null when none.
VirtualInstrument* ResolveVIRef(uint32_t cookie);
// Releases the VI reference.
void ReleaseVIRef(uint32_t cookie);
// An application-reference cookie for the application (0 when none can be
// made), and the application one names (null when none).
uint32_t NewAppRefCookie(ThisApp* app);
ThisApp* ResolveZBAppRef(uint32_t cookie);

void InstallVIServerServices();
