// The initialisation sequence of the start event and the uninitialisation
// sequence of the shutdown event: each a fixed table of steps, run in order
// on the user-interface thread.
#pragma once

#include <cstdint>
#include <span>

#include "manager/report/MgErr.h"

// What a nonzero result of an init step does.
enum class InitStepFailure : uint8_t {
    kStops,        // InitApp returns it at once
    kIgnored,      // dropped, the sequence goes on
    kSkipsVersion, // goes on without the resource file's version check
    kAborts,       // the level-4 report of the object managers, then stops
};

struct InitAppStep {
    char const* name;
    MgErr (*run)();
    InitStepFailure failure;
};

struct UnInitAppStep {
    char const* name;
    void (*run)();
};

// The 43 steps of InitApp and the 40 of UnInitApp, in order.
std::span<InitAppStep const> InitAppSteps();
std::span<UnInitAppStep const> UnInitAppSteps();

// What runs each step (number from 1): the step itself while none is set.
// For observing the sequences; set before the start event.
using InitAppStepRunner = MgErr (*)(int32_t number, InitAppStep const& step);
using UnInitAppStepRunner = void (*)(int32_t number, UnInitAppStep const& step);
void SetStartupStepRunners(InitAppStepRunner init, UnInitAppStepRunner uninit);

// 0 when every step that can stop it succeeded, else that step's error.
MgErr InitApp();
// No step stops it; each releases only what exists.
void UnInitApp();
