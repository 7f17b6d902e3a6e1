/*
 * Defines the one hook table that all users of the header share.
 */
#include "vi/VILinkHooks.h"

VILinkHooks gVILinkHooks;
