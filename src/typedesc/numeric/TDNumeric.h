// The numeric descriptors: the bases, the integer leaves and their handles.
#pragma once

#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/numeric/TDIntegerImp.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/numeric/TDNumericImp.h"
