// The scalar descriptors: Booleans, the old Boolean, void, pointers,
// pointers to a type, C and Pascal strings, polymorphic VIs, and their
// handles.
#pragma once

#include "typedesc/scalar/TDAddressImp.h"
#include "typedesc/scalar/TDBooleanImp.h"
#include "typedesc/scalar/TDPolyVIImp.h"
#include "typedesc/scalar/TDPtrToImp.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/scalar/TDVoidImp.h"
