// The numeric descriptors: the bases, the integer, floating-point and
// complex leaves and their handles.
#pragma once

#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDFloatingImp.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/numeric/TDIntegerImp.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/numeric/TDNumericImp.h"
