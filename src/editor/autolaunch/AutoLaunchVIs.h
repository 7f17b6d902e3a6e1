// Opens and runs the start-up VIs once start-up has succeeded.
#pragma once

class ZBContext;

// Loads the VIs the configuration names and those of the start-up folder into
// the context, then runs its top-level VIs that run when opened.
void AutoLaunchVIs(ZBContext* context);
