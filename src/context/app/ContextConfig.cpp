/*
 * Builds, loads and frees the server access settings of a context and finds its default precision.
 * InitDefaults must fill the shared defaults first, because Load copies the access texts from the
 * defaults it is given, lets the configuration reader overwrite the copies and compiles each text
 * into a list through the installed context services. Precision is looked up separately, on first
 * request, and then kept in the block.
 */
#include "context/app/ContextConfig.h"

#include <initializer_list>

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/PrintfEntry.h"
#include "manager/net/NetAddress.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

ContextConfig gContextConfigDefaults;

namespace {

constexpr char kSource[] = "context/ContextConfig";
constexpr unsigned char kLoopbackEntry[] = "\x0A" "+127.0.0.1";
constexpr unsigned char kAnyPeerEntry[] = "\x02" "+*";
// The length byte is a literal of its own because a hex escape takes in all hex digits that
// follow, and "def" would be read as part of the number.
constexpr unsigned char kDefPrecisionKey[] = "\x0C" "defPrecision";

using AccessBuilder = MgErr (*)(CPStrHandle text, UHandle* list);

// Compiles the text into the list, or frees the list for a null text.
void Compile(AccessBuilder builder, CPStrHandle text, UHandle* list) {
    // The builder also runs for a null text, since it is then what empties the list. With no
    // builder installed the list is dropped whatever the text holds.
    if (builder) {
        builder(text, list);
        return;
    }
    DSDisposeHandleAndNull(list);
}

// Makes *list an empty string list holding the given entries.
void MakeList(CPStrHandle* list, std::initializer_list<unsigned char const*> entries) {
    if (CPStrSetEmptyStrings(list, 0) != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "Could not initialize default config token.";
        return;
    }
    // Inserting at the current count appends, so the entries keep the order given.
    for (unsigned char const* entry : entries)
        CPStrInsertEfficient(*list, entry, (**list)->cnt, 0);
    if ((**list)->cnt == 0 && entries.size() != 0)
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << "Could not initialize default config token.";
}

void DisposeText(CPStrHandle* text) {
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(text));
}

// The block's text starts as a copy of the default's (an empty list when the
// defaults hold none) and the key is read over it.
void LoadText(ContextCfgReader const& read, unsigned char const* key, CPStrHandle source, CPStrHandle* text,
              char const* copyFailure) {
    // A copy is made so that reading the key changes this block alone and leaves the shared
    // defaults as they were.
    const MgErr err = source ? DSCopyHandle(reinterpret_cast<UHandle*>(text), reinterpret_cast<UHandle>(source))
                             : CPStrSetEmptyStrings(text, 0);
    if (err != mgNoErr || !*text) {
        DebugStream(kSource, __LINE__, _rcsid_, kDAbort) << copyFailure;
        return;
    }
    // The list handle itself is passed, not its address as for the other fields, so it has to
    // exist before this call.
    read(kCfgStrList, key, *text);
}

}  // namespace

ContextConfig::ContextConfig() = default;

ContextConfig::~ContextConfig() {
    Release();
}

// Handles are nulled as they are freed, so a second release, such as the destructor's after an
// explicit call, finds nothing left in them. The numeric settings keep their values.
void ContextConfig::Release() {
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&serviceName));
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&defaultServiceName));
    DisposeText(&tcpAccess);
    DisposeText(&viAccess);
    DisposeText(&debugAccess);
    ContextServices const& services = GetContextServices();
    // The compiled lists go back through the same builders that made them, with a null text.
    Compile(services.specifyTcpAccess, nullptr, &tcpAccessList);
    Compile(services.specifyVIAccess, nullptr, &viAccessList);
    Compile(services.specifyTcpAccess, nullptr, &debugAccessList);
}

void ContextConfig::InitDefaults() {
    uint32_t ip = 0;
    // Handing the address on by pointer keeps a failed lookup apart from an address that happens
    // to be 0.
    InitDefaultsFor(NCParseIPArray(nullptr, &ip) == mgNoErr ? &ip : nullptr);
}

void ContextConfig::InitDefaultsFor(uint32_t const* ownAddress) {
    // "+" and the address in dotted decimal, without a name lookup.
    unsigned char own[256] = {};
    if (ownAddress) {
        const uint32_t ip = *ownAddress;
        PPrintf(own, reinterpret_cast<unsigned char const*>("+%u.%u.%u.%u"), ip >> 24, (ip >> 16) & 0xFF,
                (ip >> 8) & 0xFF, ip & 0xFF);
    }
    // The text is still empty when the address is unknown, and an own address equal to the
    // loopback entry is not listed twice.
    if (own[0] != 0 && PStrCmp(own, kLoopbackEntry) != 0)
        MakeList(&tcpAccess, {own, kLoopbackEntry});
    else
        MakeList(&tcpAccess, {kLoopbackEntry});
    MakeList(&viAccess, {kAnyPeerEntry});
    defPrecision = 1;
    debugServerEnabled = 0;
    MakeList(&debugAccess, {kLoopbackEntry});
}

// Only the three access texts are seeded from the defaults argument; the numbers and switches
// start from what this block already holds.
void ContextConfig::Load(ContextCfgReader const& read, ContextConfig const& defaults) {
    ContextServices const& services = GetContextServices();
    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x12" "server.tcp.enabled"), &tcpServerEnabled);
    read(kCfgLong, reinterpret_cast<unsigned char const*>("\x0F" "server.tcp.port"), &tcpPort);
    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x13" "server.tcp.paranoid"), &paranoid);
    read(kCfgLStr, reinterpret_cast<unsigned char const*>("\x16" "server.tcp.serviceName"), &serviceName);

    LoadText(read, reinterpret_cast<unsigned char const*>("\x10" "server.vi.access"), defaults.viAccess, &viAccess,
             "ZBContext::LoadConfigEntries : Could not assign default config token.");
    Compile(services.specifyVIAccess, viAccess, &viAccessList);

    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x16" "server.vi.callsEnabled"), &viCallsEnabled);
    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x1B" "server.vi.propertiesEnabled"),
         &viPropertiesEnabled);
    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x1C" "server.app.propertiesEnabled"),
         &appPropertiesEnabled);

    LoadText(read, reinterpret_cast<unsigned char const*>("\x11" "server.tcp.access"), defaults.tcpAccess, &tcpAccess,
             "Could not assign default config token.");
    // Relies on the server switch having been read above. While the TCP server is disabled the
    // builder gets a null text, so the compiled list goes away although the text itself stays
    // loaded.
    Compile(services.specifyTcpAccess, tcpServerEnabled ? tcpAccess : nullptr, &tcpAccessList);

    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x20" "server.control.propertiesEnabled"),
         &controlPropertiesEnabled);
    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x12" "DebugServerEnabled"), &debugServerEnabled);

    LoadText(read, reinterpret_cast<unsigned char const*>("\x11" "DebugServerAccess"), defaults.debugAccess,
             &debugAccess, "ZBContext::LoadConfigEntries : Could not assign default config token.");
    // Compiled whether or not the debug server is enabled.
    Compile(services.specifyTcpAccess, debugAccess, &debugAccessList);

    read(kCfgBoolean, reinterpret_cast<unsigned char const*>("\x17" "DebugServerWaitOnLaunch"),
         &debugServerWaitOnLaunch);
}

int16_t ContextConfig::GetDefPrecision() {
    // A negative value marks a precision not yet known.
    if (defPrecision >= 0)
        return defPrecision;
    UHandle text = DSNewHandle(1);
    auto const appResFile = GetShellServices().appResFile;
    // This fallback stands when the key, the resource file or a matching name is missing.
    int16_t precision = gContextConfigDefaults.defPrecision;
    if (text && CfgGetDefault(kCfgPStr, kDefPrecisionKey, text) == mgNoErr && appResFile) {
        for (int16_t item = 1; item <= 3; ++item) {
            unsigned char name[256] = {};
            if (RGetIndString(appResFile(), name, kPrecisionNamesList, item) == mgNoErr &&
                PStrCaseCmp(name, *text) == 0) {
                // List items count from 1 and precisions from 0, so a match on item 3 gives 2.
                precision = static_cast<int16_t>(item - 1);
                break;
            }
        }
    }
    DSDisposeHandle(text);
    // Stored so that later calls skip the search; if the fallback was itself negative, the next
    // call searches again.
    defPrecision = precision;
    return precision;
}
