// The stand-in kinds as a family of the kind table: the codes each stand-in
// class constructs, with its builders from the flat and the saved form, the
// selectors of measurement data, refnums, tags and external data, the
// built-in default descriptors, the codes whose records the flat-type cache
// keeps and the Boolean conversion of the containers' parts.
#pragma once

// Enters every stand-in class in the kind table; again changes nothing.
void RegisterTDStandInKinds();
