// Plain requests answered from the files below the root: the URL walk,
// MIME types, directory redirects and the probe of remote-panel clients.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"

struct Path_t;
struct WebConnInfo;

// The probe file name and its answer.
inline constexpr char kFPPFakeFileName[] = ".ZB_FrontPanelProtocol.rpvi82";
inline constexpr char kFPPProbeText[] = ".Zembrol FPP";

// Outcome of the walk: the status it decided (0 when the path is to be
// opened), the decoded components, whether the URL ended in "/", whether the
// probe was named, and the URL as cut at "?".
struct WebURLWalk {
    int32_t status = 0;
    std::vector<std::string> components;
    bool probe = false;
    std::string cutURL;
};
WebURLWalk WebServerWalkURL(std::string const& url, std::string const& directoryIndex);

MgErr WebServerSendFile(WebConnInfo* conn);
std::string WebServerMimeTypeForName(std::string const& name);
std::string WebServerMimeType(char const* extension);
