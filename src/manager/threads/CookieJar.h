// Cookie jars: fixed-size records named by 32-bit magic cookies.
//
// A cookie is (generation << 20) | slot index; the index selects page
// (bits 19..10) and slot (bits 9..0). A slot reused after a dispose carries
// another generation, so stale or forged cookies are refused. Generations
// come from one counter shared by all jars, and a cookie live in one jar is
// never handed out by another. Cookies stay 32-bit on every host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"

typedef uint32_t MagicCookie_t;

struct MagicCookieJarRec;
// A handle to the jar header.
typedef MagicCookieJarRec** MagicCookieJar;

// Cookies below this value (generation 0) are never valid.
inline constexpr MagicCookie_t kMCFirstValidCookie = 0x100000;
inline constexpr int32_t kMCSlotsPerPage = 1024;
inline constexpr int32_t kMCMaxPages = 1024;

extern "C" {

MagicCookieJar MCNewBigJar(int32_t infoSize);
// Info is one pointer-sized word.
MagicCookieJar MCNewJar(void);
// A reference-counted jar whose info is one pointer-sized word.
MagicCookieJar MCNewRefJar(void);
MgErr MCDisposeJar(MagicCookieJar jar);

MagicCookie_t MCNewCookie(MagicCookieJar jar, void const* info);
MgErr MCDisposeCookie(MagicCookieJar jar, MagicCookie_t cookie, void* infoOut);
MgErr MCGetCookieInfoPtr(MagicCookieJar jar, MagicCookie_t cookie, void** ptr);
MgErr MCGetCookieInfo(MagicCookieJar jar, MagicCookie_t cookie, void* out);
MgErr MCSetCookieInfo(MagicCookieJar jar, MagicCookie_t cookie, void const* info);
bool MCIsACookie(MagicCookieJar jar, MagicCookie_t cookie);
MgErr MCJarSize(MagicCookieJar jar, int32_t* n);
// *list becomes an int32 count followed by that many cookies.
MgErr MCGetCookieList(MagicCookieJar jar, UHandle* list);
// Counted jars: *firstWord receives the first pointer-sized word of the info.
bool MCRetainCookie(MagicCookieJar jar, MagicCookie_t cookie, uintptr_t* firstWord);
int32_t MCReleaseCookie(MagicCookieJar jar, MagicCookie_t cookie);
MagicCookie_t MCFindCookie(MagicCookieJar jar, void const* info);

}  // extern "C"

// "0x" and the cookie as eight hexadecimal digits.
class DbgFmtCookie final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtCookie(MagicCookie_t c) : m_cookie(c) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    MagicCookie_t m_cookie;
};

// A count and a handle of cookies.
class CookieArray {
public:
    CookieArray() = default;
    ~CookieArray();
    CookieArray(CookieArray const&) = delete;
    CookieArray& operator=(CookieArray const&) = delete;

    int32_t Size() const { return m_count; }
    MagicCookie_t operator[](int32_t i) const;
    MgErr SetSize(int32_t n);
    MgErr Set(int32_t i, MagicCookie_t cookie);
    void Clear();

private:
    friend class BaseCookieJar;
    int32_t m_count = 0;
    UHandle m_cookies = nullptr;
};

// Owns no jar by itself: owners call Dispose explicitly.
class BaseCookieJar {
public:
    BaseCookieJar() = default;
    virtual ~BaseCookieJar() = default;
    BaseCookieJar(BaseCookieJar const&) = delete;
    BaseCookieJar& operator=(BaseCookieJar const&) = delete;

    MgErr Create(int32_t size);
    MgErr Dispose();
    bool IsValid() const { return m_jar != nullptr; }
    MagicCookie_t NewCookie(void const* info);
    MgErr DisposeCookie(MagicCookie_t cookie, void* out);
    MgErr SetCookieInfo(MagicCookie_t cookie, void const* info);
    MgErr GetCookieInfo(MagicCookie_t cookie, void* out) const;
    bool IsACookie(MagicCookie_t cookie) const;
    MgErr JarSize(int32_t* n) const;
    MgErr GetCookies(CookieArray& cookies) const;
    MagicCookie_t FindCookie(void const* info) const;
    MagicCookieJar Jar() const { return m_jar; }

private:
    MagicCookieJar m_jar = nullptr;
};

// A jar whose info is one T.
template <typename T>
class CookieJar : public BaseCookieJar {
public:
    MgErr Create() { return BaseCookieJar::Create(static_cast<int32_t>(sizeof(T))); }
    MagicCookie_t NewCookie(T const& info) { return BaseCookieJar::NewCookie(&info); }
    MgErr DisposeCookie(MagicCookie_t cookie, T* out = nullptr) {
        return BaseCookieJar::DisposeCookie(cookie, out);
    }
    MgErr SetCookieInfo(MagicCookie_t cookie, T const& info) {
        return BaseCookieJar::SetCookieInfo(cookie, &info);
    }
    MgErr GetCookieInfo(MagicCookie_t cookie, T* out) const {
        return BaseCookieJar::GetCookieInfo(cookie, out);
    }
    MagicCookie_t FindCookie(T const& info) const { return BaseCookieJar::FindCookie(&info); }
};
