// The VI server's operations behind the posted procedures of the property,
// invoke, open and close nodes: the cookie-level entry points of the local
// application, whose later completions reach the nodes' callbacks.
#pragma once

// Fills the nodes' hooks; those of project items stay empty.
void InstallVIServerNodeOps();
