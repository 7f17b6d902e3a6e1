/*
 * Compiles text entries into a list of flags, address, mask and pattern, and decides from it
 * whether a peer is admitted or may take control. The validator reads each entry's sign and
 * classifies its pattern as an address, a prefix, a host name or a domain. A query walks the list
 * from its last entry and stops at the first match, whose flags alone give the answer. Host and
 * domain entries need look-ups, which go through two replaceable function pointers and wait a
 * bounded time. A look-up without an answer makes its entry inapplicable, and the paranoid
 * argument then settles what a refusing entry does.
 */
#include "server/base/TcpAccessList.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "manager/format/PrintfEntry.h"
#include "manager/net/NetAddress.h"
#include "manager/report/DebugStream.h"
#include "server/base/AccessListText.h"
#include "server/base/BoundedLookup.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/srvraccs";
constexpr uint32_t kPeerNameless = 0x10000;

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsLabelChar(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// Labels of letters, digits, '-' and '_' between single dots; the last
// holds a character that is not a digit.
bool IsHostName(unsigned char const* p, int32_t n) {
    if (n <= 0)
        return false;
    bool labelEmpty = true;
    bool lastHasNonDigit = false;
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] == '.') {
            if (labelEmpty)
                return false;
            labelEmpty = true;
            lastHasNonDigit = false;
        } else if (IsLabelChar(p[i])) {
            labelEmpty = false;
            lastHasNonDigit = lastHasNonDigit || !IsDigit(p[i]);
        } else {
            return false;
        }
    }
    return !labelEmpty && lastHasNonDigit;
}

// Octets separated by single dots, optionally ending in '*' after a dot or
// after the fourth octet: kind 3 or 5, 1 for anything else.
uint32_t ParseAddress(unsigned char const* p, int32_t n, uint32_t* address, uint32_t* mask) {
    uint32_t addr = 0;
    int32_t octets = 0;
    int32_t i = 0;
    while (i < n) {
        if (p[i] == '*') {
            bool const afterDot = i > 0 && p[i - 1] == '.';
            if (i + 1 != n || octets == 0 || (!afterDot && octets != 4))
                return kAccessInvalid;
            // For "10.1.*", octets is 2 and addr is 0x0A01, which gives the mask 0xFFFF0000 and
            // the address 0x0A010000. Four octets are a case of their own, since shifting a 32-bit
            // value by 32 is undefined.
            uint32_t const m = octets == 4 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> (8 * octets));
            *address = addr << (8 * (4 - octets));
            *mask = m;
            return kTcpAccessPrefix;
        }
        if (octets == 4 || !IsDigit(p[i]))
            return kAccessInvalid;
        uint32_t value = 0;
        int32_t digits = 0;
        for (; i < n && IsDigit(p[i]); ++i, ++digits) {
            value = value * 10 + (p[i] - '0');
            // Checked after each digit, so a long run of digits ends here before value can
            // overflow.
            if (value > 255)
                return kAccessInvalid;
        }
        addr = (addr << 8) | value;
        ++octets;
        if (i < n && p[i] == '.') {
            ++i;
            if (i == n)
                return kAccessInvalid;
        } else if (i < n && p[i] != '*') {
            return kAccessInvalid;
        }
    }
    if (octets != 4)
        return kAccessInvalid;
    *address = addr;
    *mask = 0xFFFFFFFFu;
    return kTcpAccessAddress;
}

// The kind of a lower-cased pattern.
uint32_t Classify(unsigned char const* p, int32_t n, uint32_t* address, uint32_t* mask) {
    if (n <= 0)
        return kAccessInvalid;
    if (n == 1 && p[0] == '*')
        return kAccessAny;
    // Text made only of digits, dots and stars is an address or nothing: "10.1.2" is invalid, not
    // a host name to look up.
    if (std::all_of(p, p + n, [](unsigned char c) { return IsDigit(c) || c == '.' || c == '*'; }))
        return ParseAddress(p, n, address, mask);
    if (p[0] == '*')
        return n > 2 && p[1] == '.' && IsHostName(p + 2, n - 2) ? kTcpAccessDomain : kAccessInvalid;
    return IsHostName(p, n) ? kTcpAccessHost : kAccessInvalid;
}

MgErr SocketNameOf(uint32_t address, unsigned char* name) {
    return NCIPToStr2(address, name, 0);
}

MgErr SocketAddressOf(unsigned char const* name, uint32_t* address) {
    return NCStrToIPArray(name, address, nullptr);
}

std::atomic<MgErr (*)(uint32_t, unsigned char*)> s_nameOf{SocketNameOf};
std::atomic<MgErr (*)(unsigned char const*, uint32_t*)> s_addressOf{SocketAddressOf};

// Cuts the text at 255 characters, the most a length byte holds; out needs room for 256 bytes and
// gets no terminator.
void StorePStr(unsigned char* out, std::string const& text) {
    size_t const n = text.size() < 255 ? text.size() : 255;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

// The look-ups through the installed resolver, each waited for the servers'
// bound: ncTimeOutErr when it does not end in time, ncBadAddressErr when it
// fails. The resolver is part of the key: one installed later shares no
// look-up.
std::string ResolverKey(char const* what, void const* resolver) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %p ", what, resolver);
    return text;
}

MgErr ErrorOf(LookupOutcome outcome) {
    switch (outcome) {
    case LookupOutcome::kFound: return mgNoErr;
    case LookupOutcome::kFailed: return ncBadAddressErr;
    case LookupOutcome::kLate: return ncTimeOutErr;
    }
    return ncTimeOutErr;
}

MgErr NameWithin(uint32_t address, unsigned char* name) {
    auto* const nameOf = s_nameOf.load();
    std::string found;
    // Captures by value: the look-up may still run after this call has timed out and its locals
    // are gone.
    auto const look = [nameOf, address](std::string* value) {
        unsigned char text[256] = {};
        if (nameOf(address, text) != mgNoErr)
            return false;
        value->assign(reinterpret_cast<char const*>(text + 1), text[0]);
        return true;
    };
    MgErr const err = ErrorOf(LookUpWithin(ResolverKey("name of", reinterpret_cast<void const*>(nameOf)) +
                                               std::to_string(address),
                                           look, kNameLookupWaitMs, &found));
    if (err == mgNoErr)
        StorePStr(name, found);
    return err;
}

MgErr AddressWithin(unsigned char const* name, uint32_t* address) {
    auto* const addressOf = s_addressOf.load();
    // Copied out of the caller's buffer, which a look-up that runs past the wait cannot rely on.
    std::string const text(reinterpret_cast<char const*>(name + 1), name[0]);
    std::string found;
    auto const look = [addressOf, text](std::string* value) {
        unsigned char copy[256] = {};
        StorePStr(copy, text);
        uint32_t ip = 0;
        if (addressOf(copy, &ip) != mgNoErr)
            return false;
        *value = std::to_string(ip);
        return true;
    };
    MgErr const err = ErrorOf(
        LookUpWithin(ResolverKey("address of", reinterpret_cast<void const*>(addressOf)) + text, look,
                     kNameLookupWaitMs, &found));
    if (err == mgNoErr)
        *address = static_cast<uint32_t>(std::stoul(found));
    return err;
}

// What one query knows of the peer; the name is filled in when a domain entry first asks for it.
struct Peer {
    uint32_t flags = 0;
    uint32_t address = 0;
    unsigned char dnsName[256] = {};
    unsigned char ipName[256] = {};
    bool looked = false;
};

// Looks the peer's name up once per query.
void LookUpName(Peer& peer) {
    if (peer.looked)
        return;
    // Marked before the look-up, so that a failure is not repeated and several domain entries cost
    // one wait at most.
    peer.looked = true;
    // A name that starts with a digit counts as none, which keeps a dotted address given as a name
    // from being compared with domains.
    if (NameWithin(peer.address, peer.dnsName) != mgNoErr || peer.dnsName[0] == 0 ||
        IsDigit(peer.dnsName[1])) {
        peer.flags |= kPeerNameless;
        peer.dnsName[0] = 0;
        return;
    }
    LowerPStr(peer.dnsName);
}

// applicable is false when the entry could not be tested, which Query treats differently from a
// plain mismatch.
struct Outcome {
    bool applicable;
    bool matches;
};

Outcome EntryMatches(TcpAccessEntry const& e, Peer& peer) {
    unsigned char const* const pat = e.pattern;
    switch (e.flags & kAccessKindMask) {
    case kAccessAny:
        return {true, true};
    case kTcpAccessAddress:
        return {true, peer.address == e.address};
    case kTcpAccessPrefix:
        return {true, (peer.address & e.mask) == (e.address & e.mask)};
    case kTcpAccessHost: {
        uint32_t ip = 0;
        // Unlike the peer's name, this is looked up for each host entry the query reaches, with a
        // wait of its own.
        if (AddressWithin(pat, &ip) != mgNoErr)
            return {false, false};
        return {true, ip == peer.address};
    }
    case kTcpAccessDomain: {
        LookUpName(peer);
        if (peer.flags & kPeerNameless)
            return {false, false};
        int32_t const suffix = pat[0] - 1;  // the pattern without its '*'
        int32_t const name = peer.dnsName[0];
        // For "*.example.com" suffix is 12: "a.example.com" with 13 characters matches on its last
        // 12, while "example.com" with 11 is too short, so a domain entry does not cover the bare
        // domain.
        return {true, name > suffix && std::memcmp(peer.dnsName + 1 + name - suffix, pat + 2, suffix) == 0};
    }
    default:
        // Invalid entries end up here. They are compiled without an allow bit, so a paranoid query
        // that reaches one refuses the peer, and other queries pass over it.
        return {false, false};
    }
}

void LogMatch(TcpAccessEntry const& e, Peer const& peer) {
    unsigned char dotted[32];
    ZBSIPToDottedPStr(peer.address, dotted);
    char line[1024];
    std::snprintf(line, sizeof line, "Address 0x%08lx %.*s matched by entry '%.*s'",
                  static_cast<unsigned long>(peer.address), dotted[0], dotted + 1, e.pattern[0], e.pattern + 1);
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << line;
    std::snprintf(line, sizeof line, "  flags 0x%04lx, dnsName '%.*s', ipName '%.*s'",
                  static_cast<unsigned long>(peer.flags), peer.dnsName[0], peer.dnsName + 1, peer.ipName[0],
                  peer.ipName + 1);
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << line;
}

// The flags of the entry that decides, 0 when none does.
uint32_t Query(TcpAccessList list, uint32_t address, int paranoid) {
    int32_t const count = StoredCount(reinterpret_cast<UHandle>(list), sizeof(TcpAccessEntry));
    Peer peer;
    peer.address = address;
    for (int32_t i = count - 1; i >= 0; --i) {
        TcpAccessEntry const entry = (*list)->entries[i];
        Outcome const o = EntryMatches(entry, peer);
        // When an entry cannot be tested, paranoid lets a refusing one match and so deny the peer;
        // an admitting one never matches untested.
        bool const matches = o.applicable ? o.matches : paranoid && !(entry.flags & kAccessAllow);
        if (matches) {
            LogMatch(entry, peer);
            return entry.flags;
        }
    }
    return 0;
}

bool Answer(TcpAccessList list, uint32_t address, int paranoid, uint32_t bit) {
    // Only the deciding entry counts: if that is a "+" entry, control is refused even where an
    // earlier "c+" entry would match too.
    bool const allowed = (Query(list, address, paranoid) & bit) != 0;
    unsigned char dotted[32];
    ZBSIPToDottedPStr(address, dotted);
    char line[64];
    std::snprintf(line, sizeof line, "ZBSTcpAccessAllowed: %.*s returns %s", dotted[0], dotted + 1,
                  allowed ? "ALLOWED" : "DENIED");
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << line;
    return allowed;
}

}  // namespace

extern "C" {

// Splits off the sign, then classifies a lower-cased copy, so entry itself stays unchanged.
// "c+10.0.0.*" gives sign length 2, address 0x0A000000, mask 0xFFFFFF00 and flags 0x60005.
bool ZBSValidateTcpAccessEntry(unsigned char* entry, unsigned int* address, unsigned int* mask, int* flags,
                               int* signLength) {
    uint32_t sign = 0;
    uint32_t bits = 0;
    int32_t const n = entry ? entry[0] : 0;
    if (n >= 1 && entry[1] == '+') {
        sign = 1;
        bits = kAccessAllow;
    } else if (n >= 1 && entry[1] == '-') {
        sign = 1;
    } else if (n >= 2 && entry[1] == 'c' && entry[2] == '+') {
        sign = 2;
        bits = kAccessAllow | kTcpAccessAllowControl;
    }
    uint32_t kind = kAccessInvalid;
    // Kinds without an address leave addr and m as they came in, so the caller's starting values
    // are passed back.
    uint32_t addr = address ? *address : 0;
    uint32_t m = mask ? *mask : 0;
    if (sign > 0) {
        unsigned char lower[256];
        int32_t const len = n - static_cast<int32_t>(sign);
        std::memcpy(lower, entry + 1 + sign, len);
        TextToLowerAscii(lower, len);
        kind = Classify(lower, len, &addr, &m);
    }
    // Without this an invalid "+" entry would keep its allow bit.
    if (kind == kAccessInvalid)
        bits = 0;
    if (address)
        *address = addr;
    if (mask)
        *mask = m;
    if (flags)
        *flags = static_cast<int>(kind | bits);
    if (signLength)
        *signLength = static_cast<int>(sign);
    return kind != kAccessInvalid;
}

MgErr ZBSSpecifyTcpAccess(TcpAccessList* list, CPStr** entries) {
    AccessTextList const texts(entries);
    if (!entries || !CompileInto(reinterpret_cast<UHandle*>(list), sizeof(TcpAccessEntry), texts.Count()))
        return DropList(reinterpret_cast<UHandle*>(list), entries != nullptr);
    LogListStart("ZBSSpecifyTcpAccess(", *list);
    for (int32_t i = 0; i < texts.Count(); ++i) {
        unsigned char const* const text = texts.At(i);
        TcpAccessEntry& e = (**list)->entries[i];
        int flags = 0;
        int sign = 0;
        unsigned char copy[256];
        std::memcpy(copy, text, text[0] + 1u);
        if (ZBSValidateTcpAccessEntry(copy, &e.address, &e.mask, &flags, &sign)) {
            // Stores the pattern without its sign: "c+Host" with length 6 and sign 2 leaves 4
            // characters. The validator lowered only its own copy, so the stored text is lowered
            // here.
            e.pattern[0] = static_cast<unsigned char>(text[0] - sign);
            std::memcpy(e.pattern + 1, text + 1 + sign, e.pattern[0]);
            TextToLowerAscii(e.pattern + 1, e.pattern[0]);
        } else {
            std::memcpy(e.pattern, text, text[0] + 1u);
        }
        e.flags = static_cast<uint32_t>(flags);
        char line[320];
        std::snprintf(line, sizeof line, "    %2ld: 0x%08lx:0x%08lx 0x%06lx %.*s", static_cast<long>(i),
                      static_cast<unsigned long>(e.address), static_cast<unsigned long>(e.mask),
                      static_cast<unsigned long>(e.flags), e.pattern[0], e.pattern + 1);
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << line;
    }
    return mgNoErr;
}

bool ZBSTcpAccessAllowed(TcpAccessList list, uint32_t address, int paranoid) {
    return Answer(list, address, paranoid, kAccessAllow);
}

bool ZBSTcpControlAllowed(TcpAccessList list, uint32_t address, int paranoid) {
    return Answer(list, address, paranoid, kTcpAccessAllowControl);
}

PStr ZBSIPToDottedPStr(uint32_t address, PStr out) {
    char text[32];
    int const n = std::snprintf(text, sizeof text, "%ld.%ld.%ld.%ld", static_cast<long>(address >> 24),
                                static_cast<long>((address >> 16) & 0xFF), static_cast<long>((address >> 8) & 0xFF),
                                static_cast<long>(address & 0xFF));
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, static_cast<size_t>(n));
    return out;
}

}  // extern "C"

MgErr TcpPeerName(uint32_t address, unsigned char* name) {
    MgErr const err = NameWithin(address, name);
    // The dotted address fills name, yet the error is still returned, so a caller can tell a real
    // name from the substitute.
    if (err != mgNoErr)
        ZBSIPToDottedPStr(address, name);
    return err;
}

// Passing the returned pair back restores the earlier look-ups. A look-up already running keeps
// the function it started with.
TcpAccessResolver SetTcpAccessResolver(TcpAccessResolver const* resolver) {
    auto* const nameOf = resolver && resolver->nameOfAddress ? resolver->nameOfAddress : SocketNameOf;
    auto* const addressOf = resolver && resolver->addressOfName ? resolver->addressOfName : SocketAddressOf;
    return {s_nameOf.exchange(nameOf), s_addressOf.exchange(addressOf)};
}
