// The start-up application path of the machine-alias tests, for
// gStartupAppPathHook: "/c/app/run.rtexe", so that the default alias table
// is "/c/app/run.aliases".
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"

inline MgErr AliasTestAppPath(char* buf, int32_t size) {
    std::string const text = "/c/app/run.rtexe";
    if (size <= static_cast<int32_t>(text.size()))
        return mgArgErr;
    text.copy(buf, text.size());
    buf[text.size()] = 0;
    return mgNoErr;
}
