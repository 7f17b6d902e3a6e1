/*
 * Keeps the one process-wide hook table and hands it out by reference.
 */
#include "server/remote/frontpanel/connection/FPConnectionHooks.h"

namespace {

FPConnectionHooks gHooks;

}  // namespace

FPConnectionHooks& GetFPConnectionHooks() {
    return gHooks;
}
