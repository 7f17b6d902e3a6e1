// The family of variants, external data and measurement data.
#pragma once

// Enters variants (0x53), external data (0x84, by kind) and measurement data
// (0x54, by flavor) in the kind table.
void RegisterTDMeasureKinds();
