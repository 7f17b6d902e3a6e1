// Setting the target password: its salted digest becomes "RTTarget.PasswordHash"
// of the preference file; the password itself is stored nowhere.
#pragma once

#include <string>

#include "manager/report/MgErr.h"

// A new random salt each time. prefPath null: the default preference file.
// 0, 1 for a password that is not one line, or the configuration's error.
MgErr RTSetTargetPassword(char const* prefPath, std::string const& password);
