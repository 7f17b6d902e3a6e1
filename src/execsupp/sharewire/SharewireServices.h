// The data connections' part of the engine's start-up: the user-session
// manager, the protocol session, the library's shutdown and the class
// factory's user-session manager.
#pragma once

void InstallSharewireServices();
