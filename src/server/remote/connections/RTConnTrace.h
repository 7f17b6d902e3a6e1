// The trace line of a connection's message: the received header and tail,
// or the packet in the outgoing buffer.
#pragma once

class RTConnection;

void PrintMessage(int received, RTConnection* conn);
