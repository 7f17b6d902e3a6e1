// The data connections' part of the engine's start-up: the user-session
// manager, the protocol session, the library's shutdown and the class
// factory's user-session manager, asynchronous socket and thread provider.
#pragma once

void InstallSharewireServices();
