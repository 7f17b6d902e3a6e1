// Reading a secret (a password) typed by the user.
#pragma once

#include <string>

// One line of standard input without its line end; while standard input is
// a terminal its echo is off. False at the end of the input.
bool PlatformReadSecretLine(std::string* line);
