/*
 * Keeps the single table of optional start-up and shutdown steps; the macro list drives the
 * census, so new members are included automatically.
 */
#include "editor/StartupStepHooks.h"

StartupStepHooks& GetStartupStepHooks() {
    static StartupStepHooks s_hooks;
    return s_hooks;
}

HookNames EmptyStartupStepHooks() {
    StartupStepHooks const& table = GetStartupStepHooks();
    HookCensus census("StartupStepHooks");
#define ZB_STEP_NOTE(member) ZB_HOOK_ENTRY(census, table, member);
    ZB_STARTUP_STEP_HOOKS(ZB_STEP_NOTE, ZB_STEP_NOTE)
#undef ZB_STEP_NOTE
    return census.Take();
}
