// This engine's connection to another engine's VI server, behind the
// remote application object whose requests wait on it: the reply to each
// request is matched by its unique id, and the local references that stand
// for remote ones are kept in pairs, by kind.
#pragma once

#include <cstdint>

#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/client/CRefPair.h"

class AppRefCore;
class AsyncRef;

class ClientConnection final : public ConnInfo {
public:
    // Not connected yet (state 3).
    ClientConnection(unsigned char const* name, uint32_t ipAddr, int32_t port, int32_t addressKind, AppRefCore* app);
    ~ClientConnection() override;

    int32_t SendClose() override;
    void CloseSelf(int32_t error) override;
    void ConnectionAliveCheck() override;
    void ConnectionIsUnresponsive() override { FailWaiting(kTSUnresponsiveErr, nullptr); }
    int32_t HandleCompletedMessageSelf() override;
    void HandleReadWithError(int32_t error, unsigned char const* detail) override;
    TSValidity CheckMessageValidity(uint32_t id) override;
    void LogHeader(LogLevel level, char const* text, TSMessageHeader const* hdr = nullptr) override;
    void HandleUserChangeIfClient() override;
    void DBPrint(char const* title, LogLevel level) override;
    // References in replies become local ones paired on this connection.
    ConnProxifyingProc GetProxifyingProc() override;

    // The unique id that names a waiting request in its messages.
    static uint32_t UniqueIdOf(AsyncRef const* ref);

    AppRefCore* app;
    int32_t addressKind;
    // Local reference to the remote one it stands for, by kind.
    CRefPairTables refPairs;

protected:
    AppRefCore* CheckOwner() override { return app; }

private:
    // Every request waiting on the remote application fails with err.
    void FailWaiting(int32_t err, unsigned char const* detail);
    // The waiting request the unique id names, taken off the list; null.
    AsyncRef* TakeWaiting(uint32_t uniqueId);
    // The server's answer to the greeting: 0 when it closed the connection.
    int32_t TakeGreeting();
};
