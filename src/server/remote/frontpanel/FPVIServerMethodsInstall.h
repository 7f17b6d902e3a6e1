// Fills the VI server's entries of the remote-panel server: the methods of
// the network load, of a VI's clients and of closing connections.
#pragma once

void InstallFPVIServerMethods();
