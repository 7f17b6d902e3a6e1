// Stand-ins for the descriptor kinds whose own classes are not built yet:
// numbers, composites, scalars and strings, and refnums.
// Each has the kind's type code, datum size, flat form and saved form, and
// the predicates and parts that walks and comparisons read. The descriptor
// factory alone creates them, from the classes their family enters in the
// kind table, where the kinds' own classes replace them. Every flat
// constructor reads within the bytes its iterator gives; the NewFromFlat
// functions answer null for bytes that do not hold the kind.
#pragma once

#include "typedesc/standin/TDStandInLeaf.h"
#include "typedesc/standin/TDStandInMulti.h"
#include "typedesc/standin/TDStandInNumeric.h"
#include "typedesc/standin/TDStandInRefnum.h"
#include "typedesc/standin/TDStandInSingle.h"
