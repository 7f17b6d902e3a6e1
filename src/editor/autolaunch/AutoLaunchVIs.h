// Opens and runs the start-up VIs once start-up has succeeded.
#pragma once

#include <string>
#include <vector>

#include "manager/report/MgErr.h"

class ZBContext;

// Loads the VIs the configuration names and those of the start-up folder into
// the context, then runs its top-level VIs that run when opened.
void AutoLaunchVIs(ZBContext* context);

// A VI that "AutoLaunchVIs" names and that did not open: its path as the
// configuration gives it, and the error of the open (1 for a path that is
// not absolute).
struct AutoLaunchFailure {
    std::string path;
    MgErr err;
};
// Those of the last AutoLaunchVIs, in the order they were tried.
std::vector<AutoLaunchFailure> AutoLaunchFailures();
