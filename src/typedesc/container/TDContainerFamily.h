// The container family of the kind table: the cluster (0x50) and the array
// kinds (the array 0x40, the sub-array 0x4F and the array data pointer
// 0x41), each with its builders from the flat and the saved form, the
// prototype of its records in the flat-type cache (none for the data
// pointer) and the Boolean conversion of its elements.
#pragma once

// Enters the container classes in the kind table; again changes nothing.
void RegisterTDContainerKinds();
