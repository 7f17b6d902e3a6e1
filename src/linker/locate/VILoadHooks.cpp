#include "linker/locate/VILoadHooks.h"

VILoadHooks gVILoadHooks;
