// Setting and reading one named attribute of the variant a handle holds,
// with the handle and a variant-typed value kept normalised: the shared
// core of the exported attribute functions.
#pragma once

#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"

// Stores a copy of data (of type td) as the attribute of the handle's
// variant, which must exist (else 1). For the variant type data is a
// variant handle, created on demand (1 for a null one, 2 without memory).
// *replaced, when given, gets 1 when an attribute of that name was replaced.
// Afterwards an empty variant-typed value and, after a failure, an empty
// target are freed and their handles left null.
MgErr SetZbVariantAttribute(ZbVariant** slot, LStr** name, void* data, TDR const& td, unsigned char* replaced);
// Reads the attribute into dst of type td: 1 for a null handle, 90 for a
// null variant or a missing attribute, 91 for an incompatible type. For the
// variant type dst is a variant handle (1 for a null one), left null when
// the value read is empty.
MgErr GetZbVariantAttribute(ZbVariant** slot, LStr** name, void* dst, TDR const& td);

// The same over a name given as text.
MgErr SetZbVariantAttributeNamed(ZbVariant** slot, ZBSubString const& name, void* data, TDR const& td,
                                 unsigned char* replaced);
MgErr GetZbVariantAttributeNamed(ZbVariant** slot, ZBSubString const& name, void* dst, TDR const& td);

// Creates the variant on demand (1 for a null handle or an inconsistent
// variant) and stores data, or reads into a non-null dst, as the named
// attribute of a built-in type; a variant left empty is freed.
MgErr AccessZbVariantBuiltInAttr(ZbVariant** slot, ZBSubString const& name, void* data, void* dst,
                                 DataBuiltInEntry entry);
