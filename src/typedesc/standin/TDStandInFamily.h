// The stand-in kinds as a family of the kind table: the refnum code, with its
// builders from the flat and the saved form and the refnum-kind selector.
// The refnum family takes the code over and hands this class the kinds that
// have no class of their own.
#pragma once

// Enters every stand-in class in the kind table; again changes nothing.
void RegisterTDStandInKinds();
