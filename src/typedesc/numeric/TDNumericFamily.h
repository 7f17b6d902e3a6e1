// The numeric family of the kind table: the fourteen integer, floating-point
// and complex leaves for the codes 0x01 to 0x0E, 0x15 to 0x17 and 0x19 to
// 0x1E, built from the flat and the saved form.
#pragma once

// Enters the numeric leaves in the kind table, replacing what held their codes.
void RegisterTDNumericKinds();
