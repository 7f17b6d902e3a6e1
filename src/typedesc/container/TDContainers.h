// The container descriptors and their handles: the container bases and the
// cluster.
#pragma once

#include "typedesc/container/TDCluster.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDContainer.h"
#include "typedesc/container/TDContainerHandles.h"
