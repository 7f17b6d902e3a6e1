// The container descriptors and their handles: the container bases, the
// cluster and the array kinds.
#pragma once

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDContainer.h"
#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/container/TDSubArray.h"
