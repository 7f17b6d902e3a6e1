// The pseudo-random generator and small support functions.

#include "manager/text/SupportRoutines.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "manager/report/ProcessorGlue.h"
#include "manager/report/ThMutex.h"
#include "manager/text/StringLStr.h"
#include "platform/PlatformClock.h"

namespace {

// Wichmann and Hill (AS 183): three small congruential generators whose
// fractions are summed. The seeds are atomic so that a draw before the lock
// exists is still well defined; the lock makes each update of all three one step.
constexpr int32_t kSeedMask = 0x3FFF;
// Multiplying by an odd step modulo 16384 maps nonzero seeds to nonzero seeds. The largest
// product, 16383 * 8191, is about 134 million and fits in int32.
constexpr int32_t kSeedStep = 8191;
constexpr int32_t kDefaultSeed = 1234;

struct RandState {
    std::atomic<int32_t> s1;
    std::atomic<int32_t> s2;
    std::atomic<int32_t> s3;
    ThMutex lock;
};

constexpr int32_t SeedAfter(int32_t s) { return (s * kSeedStep) & kSeedMask; }

// Usable before any seeding: the seeds start at 1234, 15150 and 1234, and the lock is null until
// SeedRandomGenFrom creates it.
RandState gRandState = {{kDefaultSeed}, {SeedAfter(kDefaultSeed)}, {SeedAfter(SeedAfter(kDefaultSeed))}, nullptr};

// Advances one generator. The load and the store are separate atomic operations, so concurrent
// callers need the lock to avoid repeating a step. The moduli are prime and the factors small, so
// a nonzero seed below its modulus stays nonzero and below it, and the product stays under 6
// million. From 1234, the first generator goes to 171 * 1234 % 30269 = 29400.
int32_t Step(std::atomic<int32_t>& seed, int32_t factor, int32_t modulus) {
    int32_t const next = factor * seed.load(std::memory_order_relaxed) % modulus;
    seed.store(next, std::memory_order_relaxed);
    return next;
}

// The bytes of a flattened run: each tab, line feed or carriage return (with
// a line feed after it) becomes one space. Returns the new length.
int32_t FlattenWhitespace(unsigned char* s, int32_t n) {
    // The write index cannot pass the read index, so the run is rewritten in place. The four bytes
    // "a\r\nb" become "a b" and the result is 3.
    int32_t w = 0;
    for (int32_t r = 0; r < n; ++r) {
        unsigned char const c = s[r];
        if (c == '\r' && r + 1 < n && s[r + 1] == '\n')
            ++r;
        s[w++] = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    return w;
}

}  // namespace

// Timer values 16384 ms apart give the same seeds, because the low 14 bits alone are used.
MgErr SeedRandomGenFrom(uint32_t milliseconds) {
    int32_t s1 = int32_t(milliseconds & kSeedMask);
    // A zero seed would stay zero in every later multiplication, and the generators would stand
    // still.
    if (s1 == 0)
        s1 = kDefaultSeed;
    ThMutexAcquire(gRandState.lock);
    gRandState.s1.store(s1, std::memory_order_relaxed);
    gRandState.s2.store(SeedAfter(s1), std::memory_order_relaxed);
    gRandState.s3.store(SeedAfter(SeedAfter(s1)), std::memory_order_relaxed);
    ThMutexRelease(gRandState.lock);
    // A later call reseeds under the existing lock and keeps it; creating another would lose the
    // first.
    if (gRandState.lock)
        return mgNoErr;
    return ThMutexCreate(&gRandState.lock, "RandomGen");
}

void UninitRandomGen() {
    // The field is cleared before the mutex is destroyed, so that draws starting afterwards do not
    // pick up a dead lock.
    ThMutex const lock = gRandState.lock;
    gRandState.lock = nullptr;
    ThMutexDestroy(lock);
}

extern "C" {

MgErr SeedRandomGen(void) { return SeedRandomGenFrom(tickGet()); }

void RandomGen(double* out) {
    if (!out)
        return;
    ThMutexAcquire(gRandState.lock);
    int32_t const s1 = Step(gRandState.s1, 171, 30269);
    int32_t const s2 = Step(gRandState.s2, 172, 30307);
    int32_t const s3 = Step(gRandState.s3, 170, 30323);
    ThMutexRelease(gRandState.lock);
    // Each fraction is below 1, so the sum is below 3 and taking off its floor leaves the
    // fractional part. The order of the terms and the fused operations decide the rounding;
    // changing either can alter the last bits of a sequence.
    double t = s2 * (1.0 / 30307);
    t = std::fma(s1, 1.0 / 30269, t);
    t = std::fma(s3, 1.0 / 30323, t);
    *out = t - std::floor(t);
}

void GetUserName(PStr out) {
    // A USER that is set but empty counts as found; LOGNAME is consulted when USER is not set.
    char const* name = std::getenv("USER");
    if (!name)
        name = std::getenv("LOGNAME");
    if (!name)
        name = "";
    CToPStr(name, out);
}

void VersionToText(uint32_t version, PStr out) {
    // Nibble 0 is the top four bits. 0x12308000 splits into 1, 2, 3, 0, 8 and gives "12.3": the
    // zero fourth nibble is dropped and an 8 in the fifth hides the build.
    auto const nibble = [version](int i) { return int32_t((version >> (28 - 4 * i)) & 0xF); };
    char text[16];
    int32_t n = 0;
    auto const digit = [&](int32_t d) { text[n++] = char('0' + d); };
    if (nibble(0) != 0)
        digit(nibble(0));
    digit(nibble(1));
    text[n++] = '.';
    digit(nibble(2));
    if (nibble(3) != 0) {
        text[n++] = '.';
        digit(nibble(3));
    }
    bool showBuild = true;
    switch (nibble(4)) {
    case 2: text[n++] = 'd'; break;
    case 4: text[n++] = 'a'; break;
    case 6: text[n++] = 'b'; break;
    case 8: showBuild = false; break;
    default: text[n++] = '?'; break;
    }
    if (showBuild) {
        // Leading zeros of the three build digits are skipped. When all three are zero the letter
        // stands alone, so 0x08206000 gives "8.2b".
        int first = 5;
        while (first < 8 && nibble(first) == 0)
            ++first;
        for (int i = first; i < 8; ++i)
            digit(nibble(i));
    }
    text[n] = 0;
    CToPStr(text, out);
}

// Negating as unsigned avoids signed overflow; INT32_MIN comes back unchanged.
int32_t Abs(int32_t v) { return v < 0 ? int32_t(0u - uint32_t(v)) : v; }

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t PositiveMod(int32_t a, int32_t b) {
    // Division by 0 is undefined, and so is INT32_MIN % -1; the remainder for -1 is 0 anyway.
    if (b == 0 || b == -1)
        return 0;
    int64_t const r = a % b;
    // For -7 and 3 the remainder is -1, and adding 3 gives 2. The 64-bit sum matters for b =
    // INT32_MIN, whose magnitude does not fit in int32.
    return int32_t(r < 0 ? r + std::llabs(b) : r);
}

int32_t CompareInt32s(void const* a, void const* b) {
    int32_t x;
    int32_t y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // A plain subtraction could overflow for int32 operands of opposite sign; the int16 version
    // below can subtract, since its difference fits in int32.
    return (x > y) - (x < y);
}

int32_t CompareInt16s(void const* a, void const* b) {
    int16_t x;
    int16_t y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return int32_t(x) - int32_t(y);
}

void FlushCodeRange(void* address, int32_t length) {
    if (address && length > 0)
        FlushCodeCache(address, uint32_t(length));
}

void FlattenWhitespacePStr(PStr s) {
    // Flattening cannot lengthen the text, so the new length fits the length byte.
    if (s)
        s[0] = static_cast<unsigned char>(FlattenWhitespace(s + 1, s[0]));
}

void FlattenWhitespaceCStr(char* s) {
    if (!s)
        return;
    int32_t const n = FlattenWhitespace(reinterpret_cast<unsigned char*>(s), StrLen(s));
    s[n] = 0;
}

int32_t CompareStringLocaleAware(LStrHandle const* a, LStrHandle const* b, int32_t* error) {
    if (error && *error)
        return 0;
    bool const emptyA = LHStrLen(a ? *a : nullptr) == 0;
    bool const emptyB = LHStrLen(b ? *b : nullptr) == 0;
    // Gives 0 for two empty strings, -1 when a alone is empty and 1 when b alone is.
    if (emptyA || emptyB)
        return int32_t(emptyB) - int32_t(emptyA);
    if (error)
        *error = mgNotSupported;
    return 0;
}

MgErr ConvertSystemStringToUTF8(LStrHandle, LStrHandle*) { return mgNotSupported; }

MgErr ConvertUTF8StringToSystem(LStrHandle, LStrHandle*) { return mgNotSupported; }

}  // extern "C"
