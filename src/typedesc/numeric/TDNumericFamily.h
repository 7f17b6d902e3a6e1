// The numeric family of the kind table: the integer leaves for the codes
// 0x01 to 0x08 and 0x15 to 0x17, built from the flat and the saved form.
#pragma once

// Enters the integer leaves in the kind table, replacing what held their codes.
void RegisterTDNumericKinds();
