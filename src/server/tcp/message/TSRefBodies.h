// The bodies of the VI server's reference, call and type-cast messages:
// readers of the requests (every field checked against the bytes there;
// 1 for a field that is not there or out of range, 42 for a type that is
// present but does not read or match, 2 when memory is short) and writers
// of the replies' bodies, called in both passes of a packet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/numeric/Geometry.h"
#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

// Connector flags of a function type's entries.
inline constexpr uint16_t kTSConnOutput = 0x100;
inline constexpr uint16_t kTSConnAliased = 0x400;
inline constexpr uint16_t kTSConnAliasMask = 0x1F;
// The open options a peer may set.
inline constexpr uint32_t kTSOpenOptionsMask = 0x3F;

// A path the body holds; freed with its holder.
class TSBodyPath {
public:
    TSBodyPath() = default;
    ~TSBodyPath();
    TSBodyPath(TSBodyPath const&) = delete;
    TSBodyPath& operator=(TSBodyPath const&) = delete;
    Path_t** get() const { return m_path; }
    void reset(Path_t** path);

private:
    Path_t** m_path = nullptr;
};

// 3 kTSGetVIRefSend.
struct TSGetVIRefBody {
    uint32_t options = 0;        // the honoured bits only
    std::string name;            // the qualified name, when no path was sent
    TSBodyPath path;
    TDR type;                    // empty when none was sent
    std::string password;
    bool hasPassword = false;
};
MgErr TSReadGetVIRefBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSGetVIRefBody* out);
// The parts of a qualified name between its ':'.
std::vector<std::string> TSSplitQualifiedName(std::string const& name);
// 13 kTSGetVIRefReturn.
void TSPutGetVIRefReturn(TCPServerPacket& p, uint32_t ref, bool reentrant);

// 4 kTSCallSend: the reference, then one entry per connector of the VI.
struct TSCallConnector {
    bool wired = false;
    TDR type;             // an input's received type
    void* data = nullptr; // an input's datum, laid out by type
};
class TSCallBody {
public:
    TSCallBody() = default;
    ~TSCallBody();
    TSCallBody(TSCallBody const&) = delete;
    TSCallBody& operator=(TSCallBody const&) = delete;

    uint32_t ref = 0;
    std::vector<TSCallConnector> connectors;
};
// The VI reference the call names (the first field): 1 without it.
MgErr TSReadCallReference(TCPPacketInflateHelper& r, uint32_t* ref);
// The connector entries for the VI's connector-pane type fn; the data are
// unflattened in context. Bytes after the last connector are refused (1).
MgErr TSReadCallConnectors(TCPPacketInflateHelper& r, int32_t peerVersion, TDR const& fn, ZBContext* context,
                           TSCallBody* out);
// 14 kTSCallReturn: per connector i the size and, when wanted[i], the
// type of connector i and its datum (from the aliased connector for an
// output with kTSConnAliased). data[i] is the datum of connector i. Two
// passes: the sizes are kept in the packet's parameter sizes, which
// SetNParams(connector count) must have made.
void TSPutCallReturn(TCPServerParamPacket& p, int32_t peerVersion, TDR const& fn, std::vector<bool> const& wanted,
                     std::vector<void const*> const& data, bool writing);

// 26 kTSCreateNewVISend.
struct TSCreateNewVIBody {
    uint32_t options = 0;
    int32_t viType = 0;
    uint32_t templateRef = 0;
    TSBodyPath templatePath;
    std::string password;
    TDR type;
};
MgErr TSReadCreateNewVIBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSCreateNewVIBody* out);
// 27 kTSCreateNewVIReturn.
void TSPutCreateNewVIReturn(TCPServerPacket& p, int32_t peerVersion, uint32_t ref, std::string const& name);

// 20 kTSGetObjRefSend: the fields named by the open operation's arguments.
struct TSGetObjRefBody {
    uint32_t viRef = 0;
    uint32_t ownerRef = 0;
    TDR type;
    int32_t fourth = 0;
    int32_t seventh = 0;
    std::string eighth;
    std::vector<std::string> sixth;
    std::string fifth;
};
MgErr TSReadGetObjRefBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSGetObjRefBody* out);

// 28 kTSCreateNewVIObjSend.
struct TSCreateNewVIObjBody {
    uint32_t viRef = 0;
    uint32_t ownerRef = 0;
    TDR type;
    int32_t style = 0;
    Point position{};
    uint32_t relativeRef = 0;
    uint32_t options = 0;
    bool hasOffset = false;
    uint32_t offsetRef = 0;
    int32_t offsetValue = 0;
    ZBPoint offset{};
    bool hasBounds = false;
    ZBBounds bounds{};
    bool byName = false;
    std::string name;
    TSBodyPath path;
};
MgErr TSReadCreateNewVIObjBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSCreateNewVIObjBody* out);

// 30, 51, 56: the type casts.
struct TSTypeCastBody {
    uint32_t ref = 0;
    TDR type;
    TDR secondType;
    int32_t mode = 0;
};
MgErr TSReadTypeCastBody(TCPPacketInflateHelper& r, int32_t peerVersion, TSTypeCastBody* out);

// 21, 29, 31, 52, 57: one reference.
void TSPutRefReturn(TCPServerPacket& p, uint32_t ref);
