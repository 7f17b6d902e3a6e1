// The process's working folder and environment variables.
#pragma once

#include <string>

// Makes the folder at the engine path the process's working folder: 0, or
// the host's error number.
int PlatformSetCwd(const char* enginePath);

// The variable's value; empty when it is not set.
std::string PlatformGetEnv(const char* name);
// Sets the variable: 0, or the host's error number.
int PlatformSetEnv(const char* name, const char* value);
