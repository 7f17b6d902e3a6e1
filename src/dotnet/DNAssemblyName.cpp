#include "dotnet/DNAssemblyName.h"

#include <cstring>
#include <memory>
#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/text/AsciiCase.h"
#include "manager/text/ZbString.h"

namespace {

constexpr char kSource[] = "dotnet/DNAssemblyName";
constexpr char kNeutral[] = "neutral";
constexpr char kNoToken[] = "null";

[[noreturn]] void RaiseOutOfMemory(int line) {
    throw ZBExcept(mFullErr, "Out of Memory", kSource, line);
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// "%d" of the C library: white space, an optional sign and at least one digit;
// a number beyond 32 bits is clamped. False when there is no number.
bool ScanInt(char const*& s, int32_t* value) {
    char const* p = s;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool const negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!IsDecimalDigit(*p))
        return false;
    int64_t v = 0;
    for (; IsDecimalDigit(*p); ++p)
        if (v <= INT32_MAX)
            v = v * 10 + (*p - '0');
    v = negative ? -v : v;
    *value = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    s = p;
    return true;
}

// As "%d.%d.%d.%d" reads the text: the parts after the last one read are -1.
DNVersion ScanVersion(char const* s) {
    DNVersion parts{-1, -1, -1, -1};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && *s++ != '.')
            break;
        if (!ScanInt(s, &parts[i]))
            break;
    }
    return parts;
}

// A copy of the text, or none for a null or empty one; 2 when memory is short.
MgErr SetOptional(DNText& field, char const* text) {
    if (!text || !*text) {
        field.Reset();
        return mgNoErr;
    }
    return field.Assign(text) ? mgNoErr : mFullErr;
}

bool CaseEqual(char const* a, char const* b) {
    return StrCaseCmp(a, b) == 0;
}

// Equal when both are absent, else when both are present and equal ignoring case.
bool OptionalCaseEqual(char const* a, char const* b) {
    return a && b ? CaseEqual(a, b) : a == b;
}

int32_t Sign(int32_t c) {
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

MgErr DNAssemblyName::SetName(char const* name) {
    if (!name || !*name)
        return mgArgErr;
    return m_name.Assign(name) ? mgNoErr : mFullErr;
}

MgErr DNAssemblyName::SetVersion(char const* version) {
    if (MgErr err = SetOptional(m_versionText, version))
        return err;
    m_version = version ? ScanVersion(version) : DNVersion{-1, -1, -1, -1};
    return mgNoErr;
}

MgErr DNAssemblyName::SetCulture(char const* culture) {
    return SetOptional(m_culture, culture);
}

MgErr DNAssemblyName::SetPublicKeyToken(char const* token) {
    return SetOptional(m_publicKeyToken, token);
}

char const* DNAssemblyName::GetCulture() const {
    return m_culture.Get() ? m_culture.Get() : kNeutral;
}

char const* DNAssemblyName::GetPublicKeyToken() const {
    return m_publicKeyToken.Get() ? m_publicKeyToken.Get() : kNoToken;
}

bool DNAssemblyName::IsCultureNeutral() const {
    return CaseEqual(GetCulture(), kNeutral);
}

bool DNAssemblyName::HasPublicKeyToken() const {
    return !CaseEqual(GetPublicKeyToken(), kNoToken);
}

int32_t DNAssemblyName::Matches(DNAssemblyName const* other, int32_t strict) const {
    if (!other || !CaseEqual(GetName(), other->GetName()) ||
        !CaseEqual(GetPublicKeyToken(), other->GetPublicKeyToken()))
        return 0;
    if (!strict || !HasPublicKeyToken())
        return 1;
    return OptionalCaseEqual(GetVersionText(), other->GetVersionText()) && CaseEqual(GetCulture(), other->GetCulture());
}

int32_t DNAssemblyName::Compare(DNAssemblyName const* other) const {
    if (!other)
        return -1;
    if (int32_t const names = StrCaseCmp(GetName(), other->GetName()))
        return -Sign(names);
    if (int32_t const tokens = StrCaseCmp(GetPublicKeyToken(), other->GetPublicKeyToken())) {
        if (HasPublicKeyToken() != other->HasPublicKeyToken())
            return HasPublicKeyToken() ? 1 : -1;
        return Sign(tokens);
    }
    for (std::size_t i = 0; i < m_version.size(); ++i)
        if (m_version[i] != other->m_version[i])
            return m_version[i] > other->m_version[i] ? 1 : -1;
    return -Sign(StrCaseCmp(GetCulture(), other->GetCulture()));
}

MgErr DNAssemblyName::SetPair(std::string_view key, char const* value) {
    if (zb::AsciiCaseEqual(key, "Version"))
        return SetVersion(value);
    if (zb::AsciiCaseEqual(key, "Culture"))
        return SetCulture(value);
    if (zb::AsciiCaseEqual(key, "PublicKeyToken"))
        return SetPublicKeyToken(value);
    return mgNoErr;
}

MgErr ParseDNAssemblyName(char const* text, DNAssemblyName** out) {
    if (!text || !out || !*text)
        return mgArgErr;
    std::unique_ptr<DNAssemblyName> name(new (std::nothrow) DNAssemblyName);
    if (!name || !name->m_fullName.Assign(text))
        RaiseOutOfMemory(__LINE__);
    TrimWhitespace(reinterpret_cast<unsigned char*>(name->m_fullName.Data()));

    std::string_view rest = name->m_fullName.View();
    for (bool first = true;; first = false) {
        std::size_t const comma = rest.find(',');
        std::string_view const segment = rest.substr(0, comma);
        if (!segment.empty()) {
            std::size_t const equals = segment.find('=');
            if (equals != std::string_view::npos) {
                std::string_view const key = TrimmedDNText(segment.substr(0, equals));
                std::string_view const value = TrimmedDNText(segment.substr(equals + 1));
                if (key.size() > kDNMaxPairText || value.size() > kDNMaxPairText)
                    return mgArgErr;
                char valueText[kDNMaxPairText + 1];
                std::memcpy(valueText, value.data(), value.size());
                valueText[value.size()] = 0;
                if (name->SetPair(key, valueText))
                    RaiseOutOfMemory(__LINE__);
            } else if (first) {
                if (!name->m_name.Assign(TrimmedDNText(segment)))
                    RaiseOutOfMemory(__LINE__);
            } else {
                throw ZBExcept(mgArgErr, "Invalid Assembly name format", kSource, __LINE__);
            }
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (name->m_name.Empty())
        return mgArgErr;
    *out = name.release();
    return mgNoErr;
}

MgErr CreateDNAssemblyName(char const* name, char const* version, char const* culture, char const* token,
                           DNAssemblyName** out) {
    if (!name || !*name || !out)
        return mgArgErr;
    std::unique_ptr<DNAssemblyName> made(new (std::nothrow) DNAssemblyName);
    if (!made)
        return mFullErr;
    MgErr err = made->SetName(name);
    if (!err)
        err = made->SetVersion(version);
    if (!err)
        err = made->SetCulture(culture);
    if (!err)
        err = made->SetPublicKeyToken(token);
    if (err)
        return err;
    // Sized from the texts written: "neutral" and "null" stand for absent ones.
    std::string_view const versionText = made->m_versionText.View();
    bool const composed =
        made->m_fullName.AssignJoined({made->m_name.View(), versionText.empty() ? "" : ", Version=", versionText,
                                       ", Culture=", made->GetCulture(), ", PublicKeyToken=",
                                       made->GetPublicKeyToken()});
    if (!composed)
        return mFullErr;
    *out = made.release();
    return mgNoErr;
}

DNAssemblyName* CloneDNAssemblyName(DNAssemblyName const* source) {
    if (!source)
        return nullptr;
    std::unique_ptr<DNAssemblyName> copy(new (std::nothrow) DNAssemblyName);
    if (!copy || copy->SetName(source->GetName()) || copy->SetVersion(source->GetVersionText()) ||
        copy->SetCulture(source->GetCulture()) || copy->SetPublicKeyToken(source->GetPublicKeyToken()) ||
        !copy->m_fullName.AssignCopy(source->m_fullName))
        return nullptr;
    return copy.release();
}
