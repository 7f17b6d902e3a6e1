// The container family of the kind table: the cluster (0x50) and the array
// (0x40), each with its builders from the flat and the saved form, the
// prototype of its records in the flat-type cache and the Boolean
// conversion of its elements.
#pragma once

// Enters the container classes in the kind table; again changes nothing.
void RegisterTDContainerKinds();
