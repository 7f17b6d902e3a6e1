// The .NET type-name records as the type descriptors use them: .NET
// identities own their records through these operations, installed at
// start-up.
#pragma once

// Installs the operations in the descriptors' services.
void InstallDotNetTDServices();
