// Host authentication: the requests that load code, write files and
// configuration or control the engine are refused until the host confirmed
// the target password on its connection ("RTTarget.AuthRequired", default
// true; "RTTarget.PasswordHash", the salted digest, default the empty
// password).
#pragma once

#include <cstddef>
#include <cstdint>

class RTConnection;
class RTProtocol;

// The error of a refused privileged request.
inline constexpr int32_t kRTForbiddenErr = 1032;

// Whether the host op-code needs the confirmed password.
bool RTOpCodeIsPrivileged(int32_t opCode);

// Reads both settings into the protocol's configuration.
void RTReadHostAuthSettings(RTProtocol* protocol);

// Whether the secret is the target password (compared in constant time);
// with no digest configured only the empty password is.
bool RTTargetPasswordMatches(RTProtocol const* protocol, uint8_t const* secret, size_t size);

// Whether the connection may run the op-code now.
bool RTHostMayRun(RTConnection const* conn, int32_t opCode);
