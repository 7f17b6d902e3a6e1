// This engine as a client of another engine's VI server: the proxy and its
// connection are made, the socket connected, the greeting sent and the
// reading of the server's messages started.
#pragma once

#include <cstdint>

#include "manager/net/TCPConnections.h"
#include "manager/report/MgErr.h"

class ClientConnection;
class ProxyApp;
class ZBContext;

// A proxy for the context's application on the named machine, with its
// registered connection (not connected yet); null when either cannot be had.
ProxyApp* TSNewClientConnection(ZBContext* context, unsigned char const* machineName, uint32_t ipAddr, int32_t port,
                                int32_t addressKind);
// 0 once connected and the greeting is under way, 55 while the connect is
// pending (its completion goes on), or the connect's error.
MgErr CliEstablishConnection(ClientConnection* conn, int32_t timeoutMs);
int32_t CliNCConnectCallback(NCEvt* evt, MagicCookie_t socket);
// Stores the socket, sends the greeting and starts reading; a failure fails
// every request waiting on the proxy.
MgErr CliConnectionComplete(ClientConnection* conn, MagicCookie_t socket);
// Queues the greeting: protocol version 11 and empty credentials.
MgErr CliSendHeaveno(ClientConnection* conn);
