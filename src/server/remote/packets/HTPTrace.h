// The trace line of a host-target message, written while protocol debugging
// is on ("debugging"): a level-0 report of the message's direction, sequence
// numbers, op-code name, a detail text by op-code, the VI of its channel and
// its tail size; appended to the trace file too when one is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "manager/files/FileManager.h"

// One message as the trace reads it: the 100-byte big-endian header (null
// for a sent packet without data) and the tail bytes there are.
struct HTPTraceMessage {
    uint8_t const* header = nullptr;
    uint8_t const* tail = nullptr;
    size_t tailLength = 0;
};

// The VI of a channel: its identity and its name (a Pascal string, null
// when it has none).
struct HTPTraceVI {
    void const* vi = nullptr;
    unsigned char const* name = nullptr;
};
// The VI of the target's channel number (the channel cookie); empty for none.
using HTPTraceVILookup = std::function<HTPTraceVI(uint32_t channelID)>;

// received non-zero: a message read from the host; zero: a packet the
// target sends (before any byte swap). The connection's own overload builds
// the message and the look-up from its received-header area or its
// outgoing buffer and its channels.
void PrintMessage(int received, HTPTraceMessage const& message, HTPTraceVILookup const& viOfChannel);

// Takes an open file as the trace file (nothing in the engine opens one);
// an earlier one is closed first.
void HTPSetTraceFile(File file);
// Flushes and closes the trace file, if one is open, and forgets it.
void HTPCloseTraceFile();
