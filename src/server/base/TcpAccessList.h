// The TCP access list: entries that admit or refuse a peer by its IPv4
// address or host name, compiled from text entries ("+", "-" or "c+", then
// a pattern) and queried from the last entry to the first.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZbString.h"

inline constexpr uint32_t kAccessKindMask = 0xF;
inline constexpr uint32_t kAccessInvalid = 1;
inline constexpr uint32_t kAccessAny = 2;
inline constexpr uint32_t kTcpAccessAddress = 3;
inline constexpr uint32_t kTcpAccessHost = 4;
inline constexpr uint32_t kTcpAccessPrefix = 5;
inline constexpr uint32_t kTcpAccessDomain = 6;
inline constexpr uint32_t kAccessAllow = 0x20000;
inline constexpr uint32_t kTcpAccessAllowControl = 0x40000;

struct TcpAccessEntry {
    uint32_t flags;
    uint32_t mask;
    uint32_t address;  // host order, first octet high
    unsigned char pattern[256];
};

struct TcpAccessListData {
    int32_t count;
    TcpAccessEntry entries[1];
};
typedef TcpAccessListData** TcpAccessList;

extern "C" {

// Classifies one entry; true when valid. Every output is optional; address
// and mask must start at 0.
bool ZBSValidateTcpAccessEntry(unsigned char* entry, unsigned int* address, unsigned int* mask, int* flags,
                               int* signLength);
// Compiles the entries into *list (created or resized); a null entry list
// or a failure frees the list and stores null. 0 or 2.
MgErr ZBSSpecifyTcpAccess(TcpAccessList* list, CPStr** entries);
// The matching entry admits the peer (or lets it take control); no list,
// an empty list or no match refuses.
bool ZBSTcpAccessAllowed(TcpAccessList list, uint32_t address, int paranoid);
bool ZBSTcpControlAllowed(TcpAccessList list, uint32_t address, int paranoid);
// "a.b.c.d", high octet first.
PStr ZBSIPToDottedPStr(uint32_t address, PStr out);

}  // extern "C"

// The name look-ups of the queries, each 0 on success: the peer's host name
// by its address (a Pascal string of up to 255 characters; the dotted
// address when look-ups are off or fail) and the address of a host name.
// The queries wait kNameLookupWaitMs for each (BoundedLookup.h): a name not
// known by then counts as a failed look-up.
struct TcpAccessResolver {
    MgErr (*nameOfAddress)(uint32_t address, unsigned char* name);
    MgErr (*addressOfName)(unsigned char const* name, uint32_t* address);
};
// Installs the look-ups, a null member (or resolver) the socket layer's,
// and returns the ones installed before.
TcpAccessResolver SetTcpAccessResolver(TcpAccessResolver const* resolver);

// The peer's name as the queries look it up, for a log: 0, else the dotted
// address and the error.
MgErr TcpPeerName(uint32_t address, unsigned char* name);
