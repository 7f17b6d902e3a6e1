// Which init steps the last InitApp reached, so that the shutdown releases
// only what was set up.
#pragma once

#include <cstdint>

#include "editor/StartupSteps.h"

bool InitStepReached(int32_t number);
void ForgetInitSteps();
// The runner of the shutdown steps, or null.
UnInitAppStepRunner UnInitAppRunner();
