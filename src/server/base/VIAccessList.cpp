/*
 * Decides from a list of compiled text entries whether a VI, given by name and path, is allowed
 * and which time limit applies. An entry is optional digits for the limit, a sign and a pattern;
 * compiling validates each text and stores its flags, limit and bare pattern. Both queries go
 * through Decide, which tries the entries from last to first and returns the first match. A
 * VIQuery lives for one such walk and keeps the name and path texts, so that the path is converted
 * at most once.
 */
#include "server/base/VIAccessList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"
#include "server/base/AccessListText.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/srvraccs";

// A missing or negative setting falls back to the built-in limit; 0 is accepted as set.
uint32_t DefaultTimeLimit() {
    int32_t v = 0;
    if (CfgGetDefault(kCfgLong, CfgToken(kControlTimeLimitToken), &v) == mgNoErr && v >= 0)
        return static_cast<uint32_t>(v);
    return kDefaultControlTimeLimit;
}

// Finds only unescaped wildcards: the character after a backslash is skipped, so "a\*b" counts as
// exact and "a*b" does not.
bool HasWildcard(unsigned char const* p, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] == '\\')
            ++i;
        else if (p[i] == '*' || p[i] == '?')
            return true;
    }
    return false;
}

// An exact pattern as the text it stands for: a backslash makes the next
// character itself; one that ends the pattern escapes nothing and stays.
std::string Unescaped(char const* p, int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] == '\\' && i + 1 < n)
            ++i;
        out += p[i];
    }
    return out;
}

// The text the entries of a kind are matched against: the name, or the
// path's text built once.
class VIQuery {
public:
    // Borrows both arguments, which have to outlive the query; either may be null and then reads
    // as empty text.
    VIQuery(unsigned char const* name, Path_t** path) : m_name(name), m_path(path) {}
    std::string const& Name() {
        if (!m_nameText)
            m_nameText = m_name ? std::string(reinterpret_cast<char const*>(m_name + 1), m_name[0]) : std::string();
        return *m_nameText;
    }
    std::string const& Path() {
        if (!m_pathText) {
            // Set before the conversion, so a failure leaves an empty text that is not tried
            // again.
            m_pathText.emplace();
            LStr** text = nullptr;
            if (m_path && FPathToDSString(m_path, &text) == mgNoErr && text && *text)
                m_pathText->assign(reinterpret_cast<char const*>((*text)->str), (*text)->cnt);
            DSDisposeHandle(reinterpret_cast<UHandle>(text));
        }
        return *m_pathText;
    }

private:
    unsigned char const* m_name;
    Path_t** m_path;
    std::optional<std::string> m_nameText;
    std::optional<std::string> m_pathText;
};

bool EntryMatches(VIAccessEntry const& e, VIQuery& q) {
    uint32_t const kind = e.flags & kAccessKindMask;
    auto const pattern = reinterpret_cast<char const*>(e.pattern + 1);
    int32_t const n = e.pattern[0];
    switch (kind) {
    case kAccessInvalid:
        // An invalid refusing entry matches every VI, so a query that reaches it is denied rather
        // than carried on to earlier entries.
        return !(e.flags & kAccessAllow);
    case kAccessAny:
        return true;
    case kVIAccessName:
    case kVIAccessPath: {
        std::string const& text = kind == kVIAccessName ? q.Name() : q.Path();
        std::string const literal = Unescaped(pattern, n);
        return text.size() == literal.size() &&
               StrNCaseCmp(literal.data(), text.data(), static_cast<int32_t>(literal.size())) == 0;
    }
    case kVIAccessNameWild:
    case kVIAccessPathWild: {
        std::string const& text = kind == kVIAccessNameWild ? q.Name() : q.Path();
        // The pattern goes in with its backslashes; only the exact kinds are unescaped first.
        return WildcardMatch(pattern, text.data(), n, static_cast<int32_t>(text.size()), nullptr, 0, '/') != 0;
    }
    default:
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "ZBSVIEntryMatches: bad entry kind " << kind;
        return false;
    }
}

// The result points into the list's block, so it holds only until the list is resized or freed;
// the callers read it at once.
VIAccessEntry const* Decide(VIAccessList list, unsigned char const* name, Path_t** path) {
    int32_t const count = StoredCount(reinterpret_cast<UHandle>(list), sizeof(VIAccessEntry));
    VIQuery q(name, path);
    for (int32_t i = count - 1; i >= 0; --i)
        if (EntryMatches((*list)->entries[i], q))
            return &(*list)->entries[i];
    return nullptr;
}

}  // namespace

extern "C" {

bool ZBSValidateVIAccessEntry(unsigned char* entry, unsigned int* flags, unsigned int* timeLimit) {
    int32_t const n = entry ? entry[0] : 0;
    int32_t i = 0;
    uint64_t limit = 0;
    // Stops growing at UINT32_MAX; the 64-bit type leaves room for one more digit before the cap
    // is applied.
    for (; i < n && entry[1 + i] >= '0' && entry[1 + i] <= '9'; ++i)
        limit = std::min<uint64_t>(limit * 10 + (entry[1 + i] - '0'), UINT32_MAX);
    uint32_t const time = i > 0 ? static_cast<uint32_t>(limit) : DefaultTimeLimit();
    uint32_t result = kAccessInvalid;
    if (i < n && (entry[1 + i] == '+' || entry[1 + i] == '-') && i + 1 < n) {
        unsigned char const* const p = entry + 2 + i;
        int32_t const len = n - i - 1;
        bool const isPath = std::memchr(p, '/', static_cast<size_t>(len)) != nullptr;
        if (len == 1 && p[0] == '*')
            result = kAccessAny;
        else if (HasWildcard(p, len))
            result = isPath ? kVIAccessPathWild : kVIAccessNameWild;
        else
            result = isPath ? kVIAccessPath : kVIAccessName;
        if (entry[1 + i] == '+')
            result |= kAccessAllow;
    }
    if (flags)
        *flags = result;
    if (timeLimit)
        *timeLimit = time;
    return (result & kAccessKindMask) != kAccessInvalid;
}

MgErr ZBSSpecifyVIAccess(VIAccessList* list, CPStr** entries) {
    AccessTextList const texts(entries);
    if (!entries || !CompileInto(reinterpret_cast<UHandle*>(list), sizeof(VIAccessEntry), texts.Count()))
        return DropList(reinterpret_cast<UHandle*>(list), entries != nullptr);
    LogListStart("ZBSSpecifyVIAccess(", *list);
    for (int32_t i = 0; i < texts.Count(); ++i) {
        unsigned char const* const text = texts.At(i);
        VIAccessEntry& e = (**list)->entries[i];
        unsigned char copy[256];
        std::memcpy(copy, text, text[0] + 1u);
        if (ZBSValidateVIAccessEntry(copy, &e.flags, &e.timeLimit)) {
            auto const sign = static_cast<unsigned char const*>(std::memchr(text + 1, e.flags & kAccessAllow ? '+' : '-', text[0]));
            e.pattern[0] = static_cast<unsigned char>(text + text[0] - sign);
            std::memcpy(e.pattern + 1, sign + 1, e.pattern[0]);
        } else {
            std::memcpy(e.pattern, text, text[0] + 1u);
        }
        char line[300];
        std::snprintf(line, sizeof line, "    %2ld: 0x%06lx %.*s", static_cast<long>(i),
                      static_cast<unsigned long>(e.flags), e.pattern[0], e.pattern + 1);
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << line;
    }
    return mgNoErr;
}

bool ZBSVIAccessAllowed(VIAccessList list, unsigned char* viName, Path_t** viPath) {
    VIAccessEntry const* const e = Decide(list, viName, viPath);
    return e && (e->flags & kAccessAllow);
}

// The limit comes from the deciding entry, also when that one refuses; 0 means that no entry
// matched or that the entry's own limit is 0.
uint32_t ZBSVIAccessTimeLimit(VIAccessList list, unsigned char* viName, Path_t** viPath) {
    VIAccessEntry const* const e = Decide(list, viName, viPath);
    return e ? e->timeLimit : 0;
}

}  // extern "C"
