// What the automation nodes tell the type descriptors about automation
// identities.
#pragma once

#include <cstdint>

class TDROMId;

// 0 when both handles hold automation identities; 1 when either is null or
// holds another kind.
int32_t AutoRIDoKindCmp(TDROMId const& a, TDROMId const& b);

// Installs the comparison in the descriptors' services.
void InstallAutoRIDoServices();
