// What the main event procedure and the shell read of the linker: its
// link-object buckets and whether a VI load is under way.
#pragma once

// Into the main event services; before the start-up.
void InstallLinkGraphEventServices();
