// The digests of the generated files as golden.txt keeps them, one line
// each: "<profile> <file> <sha256>" for a whole file and "* <file> <type>
// <id> <sha256>" for each resource whose bytes do not depend on the
// profile. A whole file holding only such resources has profile "*".
#pragma once

#include <string>
#include <vector>

#include "manager/report/MgErr.h"

// The profile of this build: its processor code as four characters.
std::string FixProfile();
// The lines of every fixture, built anew.
MgErr FixDigestLines(std::vector<std::string>* lines, std::string* failure);
