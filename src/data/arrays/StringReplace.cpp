#include "data/arrays/StringReplace.h"

#include <cstring>

#include "data/core/DataSources.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kCountWord = sizeof(int32_t);

int32_t Length(DSHandle h) {
    return h && *h ? zb::LoadNative<int32_t>(*h) : 0;
}

uint8_t* Bytes(DSHandle h) {
    return *h + kCountWord;
}

// Resizes (or makes) *h for n bytes and sets its count; 2 when it cannot.
MgErr SetLength(DSHandle* h, int32_t n) {
    MgErr const err = DSSetHandleSizeOrNewHandle(h, kCountWord + static_cast<uint32_t>(n));
    if (err)
        return err;
    if (!*h)
        return mFullErr;
    zb::StoreNative<int32_t>(**h, n);
    return mgNoErr;
}

void Release(DSHandle* h) {
    if (*h)
        DSDisposeHandle(*h);
    *h = nullptr;
}

// The search of nf bytes, case-folded or not, over the bytes [0, end).
struct Matcher {
    uint8_t const* find;
    int32_t nf;
    bool nocase;

    bool At(uint8_t const* text, int32_t p, int32_t end) const {
        if (end - p < nf)
            return false;
        if (nf == 0)
            return true;
        if (!nocase)
            return std::memcmp(text + p, find, static_cast<size_t>(nf)) == 0;
        for (int32_t i = 0; i < nf; ++i)
            if (ToLower(text[p + i]) != ToLower(find[i]))
                return false;
        return true;
    }

    // The first match at p or after, -1 for none.
    int32_t Next(uint8_t const* text, int32_t p, int32_t end) const {
        if (nf == 0)
            return p;
        int32_t const last = end - nf;
        if (!nocase) {
            while (p <= last) {
                auto const* hit =
                    static_cast<uint8_t const*>(std::memchr(text + p, find[0], static_cast<size_t>(last - p + 1)));
                if (!hit)
                    return -1;
                auto const q = static_cast<int32_t>(hit - text);
                if (nf == 1 || std::memcmp(hit + 1, find + 1, static_cast<size_t>(nf - 1)) == 0)
                    return q;
                p = q + 1;
            }
            return -1;
        }
        auto const first = ToLower(find[0]);
        for (; p <= last; ++p)
            if (ToLower(text[p]) == first && At(text, p, end))
                return p;
        return -1;
    }
};

// The occurrences of the byte c in [p, p + n). Fixed-size blocks let the
// compiler turn the inner loop into vector compares.
int32_t CountByte(uint8_t const* p, int32_t n, uint8_t c) {
    constexpr int32_t kBlock = 64;
    int32_t found = 0;
    int32_t i = 0;
    for (; n - i >= kBlock; i += kBlock) {
        uint8_t inBlock = 0;
        for (int32_t k = 0; k < kBlock; ++k)
            inBlock = static_cast<uint8_t>(inBlock + (p[i + k] == c));
        found += inBlock;
    }
    for (; i < n; ++i)
        found += p[i] == c;
    return found;
}

// One forward scan of text[from, end) that takes at most limit matches. Each
// match calls onMatch(position); each run of bytes not matched calls
// onRun(position, length). After an empty match the next byte is passed on
// before matching again.
template <class M, class R>
int32_t Scan(Matcher const& m, uint8_t const* text, int32_t from, int32_t end, int32_t limit, M onMatch, R onRun) {
    int32_t found = 0;
    int32_t p = from;
    while (p <= end) {
        int32_t const q = found < limit ? m.Next(text, p, end) : -1;
        if (q < 0) {
            if (end > p)
                onRun(p, end - p);
            break;
        }
        if (q > p)
            onRun(p, q - p);
        ++found;
        onMatch(q);
        p = q + m.nf;
        if (m.nf == 0) {
            if (p >= end)
                break;
            onRun(p, 1);
            ++p;
        }
    }
    return found;
}

}  // namespace

extern "C" {

MgErr ReplaceSubString(DSHandle* s, void const* bytes, int32_t nNew, int32_t off, int32_t len, DSHandle* replaced) {
    if (!s)
        return mgArgErr;
    int32_t const total = Length(*s);
    if (off < 0 || off > total) {
        if (replaced)
            Release(replaced);
        return mgNoErr;
    }
    if (nNew < 0)
        nNew = 0;
    int32_t n = len >= 0 ? len : 0;
    if (n > total - off)
        n = total - off;
    if (replaced) {
        if (n > 0) {
            if (MgErr err = SetLength(replaced, n))
                return err;
            std::memcpy(Bytes(*replaced), Bytes(*s) + off, static_cast<size_t>(n));
        } else {
            Release(replaced);
        }
    }
    if (static_cast<int64_t>(total) - n + nNew > INT32_MAX - static_cast<int64_t>(kCountWord))
        return mFullErr;
    int32_t const newTotal = total - n + nNew;
    int32_t const tail = total - off - n;
    if (nNew < n) {
        std::memmove(Bytes(*s) + off + nNew, Bytes(*s) + off + n, static_cast<size_t>(tail));
        zb::StoreNative<int32_t>(**s, newTotal);
        // A block that cannot shrink keeps its slack behind a correct count.
        DSSetHandleSize(*s, kCountWord + static_cast<uint32_t>(newTotal));
    } else if (nNew > n) {
        if (MgErr err = SetLength(s, newTotal))
            return err;
        std::memmove(Bytes(*s) + off + nNew, Bytes(*s) + off + n, static_cast<size_t>(tail));
    }
    if (nNew > 0)
        std::memcpy(Bytes(*s) + off, bytes, static_cast<size_t>(nNew));
    return mgNoErr;
}

MgErr SearchReplaceString(DSHandle* s, void const* find, int32_t nf, void const* repl, int32_t nr, int32_t off,
                          int32_t all, int32_t nocase, int32_t* count, int32_t* endOff) {
    int32_t replacements = 0;
    int32_t after = -1;
    auto const finish = [&](MgErr err) {
        if (count)
            *count = replacements;
        if (endOff)
            *endOff = after;
        return err;
    };
    if (!s) {
        after = 0;
        return finish(mgArgErr);
    }
    if (nf < 0)
        nf = 0;
    if (nr < 0)
        nr = 0;
    int32_t const total = Length(*s);
    bool const pastEnd = off > total;
    off = off < 0 ? 0 : pastEnd ? total : off;
    if (nf == 0 && (nr == 0 || pastEnd))
        return finish(mgNoErr);

    Matcher const m{static_cast<uint8_t const*>(find), nf, nocase != 0};
    int32_t const limit = all ? INT32_MAX : 1;
    uint8_t const* const text = *s ? Bytes(*s) : nullptr;
    // Single bytes cannot overlap: with all set every one of them is a match.
    int32_t const found = nf == 1 && !m.nocase && all
                              ? CountByte(text + off, total - off, m.find[0])
                              : Scan(m, text, off, total, limit, [](int32_t) {}, [](int32_t, int32_t) {});
    if (found == 0)
        return finish(mgNoErr);
    int64_t const growth = static_cast<int64_t>(found) * (nr - nf);
    if (total + growth > INT32_MAX - static_cast<int64_t>(kCountWord)) {
        return finish(mFullErr);
    }
    auto const newTotal = static_cast<int32_t>(total + growth);
    auto const lift = static_cast<int32_t>(growth > 0 ? growth : 0);
    if (lift > 0) {
        if (MgErr err = SetLength(s, newTotal))
            return finish(err);
        std::memmove(Bytes(*s) + off + lift, Bytes(*s) + off, static_cast<size_t>(total - off));
    }

    // Compaction from the (lifted) old bytes into place: the write position
    // never passes the read position, and both end at the new end.
    uint8_t* const base = Bytes(*s);
    uint8_t const* const read = base + lift;
    int32_t w = off;
    Scan(
        m, read, off, total, found,
        [&](int32_t) {
            std::memmove(base + w, repl, static_cast<size_t>(nr));
            w += nr;
            ++replacements;
            after = w;
        },
        [&](int32_t p, int32_t n) {
            std::memmove(base + w, read + p, static_cast<size_t>(n));
            w += n;
        });
    if (w != newTotal) {
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDAbort)
            << "SearchReplaceString: wild pointer! s0=" << static_cast<void const*>(base)
            << ", s=" << static_cast<void const*>(base + w);
    }
    if (growth < 0) {
        zb::StoreNative<int32_t>(**s, newTotal);
        if (newTotal == 0) {
            Release(s);
        } else if (MgErr err = DSSetHandleSize(*s, kCountWord + static_cast<uint32_t>(newTotal))) {
            return finish(err);
        }
    }
    return finish(mgNoErr);
}

}  // extern "C"
