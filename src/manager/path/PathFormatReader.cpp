#include "manager/path/PathFormatReader.h"

#include <climits>
#include <cstring>
#include <new>

#include "manager/path/PathRecord.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kEnd = -1;

bool AtEnd(int32_t const* start, int32_t const* length) {
    return *start == kEnd || *length == kEnd;
}

bool NameIsDotDot(unsigned char const* name) {
    return name[0] == 2 && name[1] == '.' && name[2] == '.';
}

int16_t UnixType(char const* text, int32_t length) {
    if (length > 0 && text[0] != '/')
        return fRelPath;
    return fAbsPath;
}

int16_t PlatformIndependentType(char const* text, int32_t length) {
    if (length == 0)
        return fAbsPath;
    if (text[0] != '/' || length == 1)
        return fRelPath;
    if (length >= 5 && text[1] == '/' && std::memchr(text + 2, '/', static_cast<size_t>(length - 2)))
        return fUNCPath;
    return fAbsPath;
}

int16_t WinType(char const* text, int32_t length) {
    auto* sep = static_cast<char const*>(std::memchr(text, '\\', static_cast<size_t>(length)));
    const int32_t s = sep ? static_cast<int32_t>(sep - text) : -1;
    if (s == 0 && length >= 3 && text[1] == '\\')
        return fUNCPath;
    if (s > 1 && text[s - 1] == ':')
        return fAbsPath;
    if (length == 0 || s == 0)
        return fAbsPath;
    const int32_t limit = s == -1 ? length : s;
    return std::memchr(text, ':', static_cast<size_t>(limit)) ? fAbsPath : fRelPath;
}

int16_t MacType(char const* text, int32_t length) {
    if (length == 0)
        return fAbsPath;
    if (text[0] == ':')
        return fRelPath;
    return std::memchr(text + 1, ':', static_cast<size_t>(length - 1)) ? fAbsPath : fRelPath;
}

}  // namespace

// PathFormatReader --------------------------------------------------------------------------

PathFormatReader::PathFormatReader(char const* text, int32_t length)
    : m_text(text ? text : ""), m_length(text && length > 0 ? length : 0) {}

PathFormatReader::~PathFormatReader() = default;

PathFormatReader::Iterator PathFormatReader::FirstElement() {
    return Iterator(*this);
}

bool PathFormatReader::CharacterIsSeparator(int32_t i) {
    // Every character of path text is one byte long on this system.
    return Inside(i);
}

int32_t PathFormatReader::NextCharacterOffset(int32_t i) {
    return i + 1;
}

int32_t PathFormatReader::NextSeparatorCharacter(int32_t i) {
    for (; Inside(i); i = NextCharacterOffset(i)) {
        if (CharacterIsSeparator(i))
            return i;
    }
    return kEnd;
}

int32_t PathFormatReader::CharacterPastPathType() {
    if (m_length == 0)
        return kEnd;
    if (CharacterIsSeparator(0))
        return m_length > 1 ? 1 : kEnd;
    return 0;
}

int32_t PathFormatReader::ElementLength(int32_t start) {
    const int32_t end = NextSeparatorCharacter(start);
    return (end == kEnd ? m_length : end) - start;
}

void PathFormatReader::Reset(int32_t* start, int32_t* length) {
    *start = CharacterPastPathType();
    *length = *start == kEnd ? kEnd : ElementLength(*start);
}

void PathFormatReader::GetNext(int32_t* start, int32_t* length) {
    if (AtEnd(start, length))
        return;
    *start += *length + 1;
    *length = ElementLength(*start);
}

bool PathFormatReader::HasMore(int32_t* start, int32_t* length) {
    return !AtEnd(start, length) && Inside(*start) && *length <= m_length - *start;
}

int32_t PathFormatReader::GetActualElementName(int32_t* start, int32_t* length, unsigned char* name) {
    const int32_t n = *length < 0 ? 0 : (*length > pathrec::kMaxName ? pathrec::kMaxName : *length);
    if (n > 0)
        std::memcpy(name + 1, m_text + *start, static_cast<size_t>(n));
    name[0] = static_cast<unsigned char>(n);
    return *length > pathrec::kMaxName ? 0 : 1;
}

int32_t PathFormatReader::Extract(int32_t* start, int32_t* length, unsigned char* name) {
    return GetActualElementName(start, length, name);
}

// PathFormatReaderDotted --------------------------------------------------------------------

bool PathFormatReaderDotted::IsDotOrEmpty(int32_t start, int32_t length) const {
    return length == 0 || (length == 1 && m_text[start] == '.');
}

void PathFormatReaderDotted::GetNext(int32_t* start, int32_t* length) {
    while (!AtEnd(start, length)) {
        PathFormatReader::GetNext(start, length);
        if (*length < 0) {
            *start = *length = kEnd;
            return;
        }
        if (!IsDotOrEmpty(*start, *length))
            return;
    }
}

void PathFormatReaderDotted::SkipToNextIfNeeded(int32_t* start, int32_t* length) {
    if (!AtEnd(start, length) && IsDotOrEmpty(*start, *length))
        GetNext(start, length);
}

void PathFormatReaderDotted::Reset(int32_t* start, int32_t* length) {
    PathFormatReader::Reset(start, length);
    if (PathType() == fRelPath)
        SkipToNextIfNeeded(start, length);
}

int32_t PathFormatReaderDotted::Extract(int32_t* start, int32_t* length, unsigned char* name) {
    const int32_t whole = PathFormatReader::Extract(start, length, name);
    if (NameIsDotDot(name))
        name[0] = 0;
    return whole;
}

// PathFormatReaderUnix ----------------------------------------------------------------------

PathFormatReaderUnix::PathFormatReaderUnix(char const* text, int32_t length)
    : PathFormatReaderDotted(text, length) {
    if (m_length > 0 && m_text[0] == '~' && m_length < INT_MAX - 256) {
        auto* slash = static_cast<char const*>(std::memchr(m_text, '/', static_cast<size_t>(m_length)));
        const int32_t restAt = slash ? static_cast<int32_t>(slash - m_text) : m_length;
        const int32_t userLength = restAt - 1;
        // A user name that does not fit the name buffer is not expanded.
        if (userLength < 256) {
            char user[256];
            std::memcpy(user, m_text + 1, static_cast<size_t>(userLength));
            user[userLength] = 0;
            char home[256];
            FGetHomeDirCStr(user, home);
            if (home[0] != 0 && home[0] != '~') {
                const size_t homeLength = std::strlen(home);
                const size_t restLength = static_cast<size_t>(m_length - restAt);
                m_expanded = new (std::nothrow) char[homeLength + restLength + 1];
                if (!m_expanded) {
                    m_status = mFullErr;
                } else {
                    std::memcpy(m_expanded, home, homeLength);
                    std::memcpy(m_expanded + homeLength, m_text + restAt, restLength);
                    m_expanded[homeLength + restLength] = 0;
                    m_text = m_expanded;
                    m_length = static_cast<int32_t>(homeLength + restLength);
                }
            }
        }
    }
    m_type = UnixType(m_text, m_length);
}

PathFormatReaderUnix::~PathFormatReaderUnix() {
    delete[] m_expanded;
}

bool PathFormatReaderUnix::CharacterIsSeparator(int32_t i) {
    return Inside(i) && m_text[i] == '/';
}

// PathFormatReaderPlatformIndependent -------------------------------------------------------

PathFormatReaderPlatformIndependent::PathFormatReaderPlatformIndependent(char const* text, int32_t length)
    : PathFormatReaderDotted(text, length), m_type(PlatformIndependentType(m_text, m_length)) {}

bool PathFormatReaderPlatformIndependent::CharacterIsSeparator(int32_t i) {
    return PathFormatReader::CharacterIsSeparator(i) && m_text[i] == '/';
}

void PathFormatReaderPlatformIndependent::Reset(int32_t* start, int32_t* length) {
    if (m_type != fUNCPath) {
        PathFormatReaderDotted::Reset(start, length);
        return;
    }
    // The first element is the server and share: up to the separator after the share name.
    const int32_t first = NextSeparatorCharacter(2);
    const int32_t second = first == kEnd ? kEnd : NextSeparatorCharacter(NextCharacterOffset(first));
    *start = 0;
    *length = second == kEnd ? m_length : second;
}

int32_t PathFormatReaderPlatformIndependent::Extract(int32_t* start, int32_t* length, unsigned char* name) {
    const int32_t whole = PathFormatReaderDotted::Extract(start, length, name);
    if (m_type != fUNCPath || *start != 0 || name[0] < 2)
        return whole;
    // \\server\share
    name[1] = name[2] = '\\';
    for (int32_t j = 2; j < name[0]; ++j) {
        if (CharacterIsSeparator(*start + j)) {
            name[j + 1] = '\\';
            return whole;
        }
    }
    if (name[0] < pathrec::kMaxName)
        ++name[0];
    name[name[0]] = '\\';
    return whole;
}

// PathFormatReaderWin -----------------------------------------------------------------------

PathFormatReaderWin::PathFormatReaderWin(char const* text, int32_t length)
    : PathFormatReaderPlatformIndependent(text, length, WithType{},
                                          WinType(text ? text : "", text && length > 0 ? length : 0)) {}

bool PathFormatReaderWin::CharacterIsSeparator(int32_t i) {
    return PathFormatReader::CharacterIsSeparator(i) && m_text[i] == '\\';
}

int32_t PathFormatReaderWin::NextColonOffset(int32_t i) {
    for (; Inside(i); i = NextCharacterOffset(i)) {
        if (m_text[i] == ':')
            return i;
    }
    return kEnd;
}

void PathFormatReaderWin::Reset(int32_t* start, int32_t* length) {
    PathFormatReaderPlatformIndependent::Reset(start, length);
    if (m_type != fAbsPath || AtEnd(start, length))
        return;
    // The drive: "C:\dir" gives C and dir.
    const int32_t colon = NextColonOffset(*start);
    if (colon != kEnd && colon < *start + *length)
        *length = colon - *start;
}

void PathFormatReaderWin::GetNext(int32_t* start, int32_t* length) {
    if (m_type == fAbsPath && *start == 0 && *length >= 0 && Inside(*length) && m_text[*length] == ':') {
        // Leaving the drive: step over the run of colons after it.
        while (Inside(*length + 1) && m_text[*length + 1] == ':')
            ++*length;
    }
    PathFormatReaderPlatformIndependent::GetNext(start, length);
}

int32_t PathFormatReaderWin::Extract(int32_t* start, int32_t* length, unsigned char* name) {
    const int32_t whole = PathFormatReaderPlatformIndependent::Extract(start, length, name);
    if (m_type == fAbsPath && *start == 0) {
        while (name[0] > 0 && name[name[0]] == ':')
            --name[0];
        if (name[0] == 0) {
            name[0] = 1;
            name[1] = 'C';
        }
    }
    return whole;
}

// PathFormatReaderMac -----------------------------------------------------------------------

PathFormatReaderMac::PathFormatReaderMac(char const* text, int32_t length)
    : PathFormatReader(text, length), m_type(MacType(m_text, m_length)) {}

bool PathFormatReaderMac::CharacterIsSeparator(int32_t i) {
    return PathFormatReader::CharacterIsSeparator(i) && m_text[i] == ':';
}

// Building ----------------------------------------------------------------------------------

MgErr BuildPathFromReader(PathFormatReader& reader, Path_t*** var) {
    if (!var)
        return mgArgErr;
    if (MgErr err = reader.Status())
        return err;
    unsigned char name[256];
    int32_t count = 0;
    int32_t size = pathrec::kHeaderSize;
    PathFormatReader::Iterator it = reader.FirstElement();
    for (; it.HasMore(); it.Next()) {
        it.Extract(name);
        if (++count > kMaxPathComponents)
            return mgArgErr;
        size += 1 + name[0];
    }

    if (*var) {
        if (MgErr err = pathrec::Resize(*var, size))
            return err;
    } else {
        *var = pathrec::NewHandle(size);
        if (!*var)
            return mFullErr;
    }
    Path_t** p = *var;
    it.Reset();
    (*p)->type = reader.PathType();
    (*p)->count = static_cast<int16_t>(count);
    if (pathrec::HandleSize(p) != size) {
        DebugStream("manager/PathFormatReader", __LINE__, _rcsid_, kDWarnInternal)
            << "DSSetHandleSize didn't seem to work";
        return mgArgErr;
    }

    int32_t at = pathrec::kHeaderSize;
    for (int32_t i = 0; i < count && it.HasMore(); ++i, it.Next()) {
        it.Extract(name);
        if (at + 1 + name[0] > size) {
            DebugStream("manager/PathFormatReader", __LINE__, _rcsid_, kDWarn) << "Parts is past end of path";
            break;
        }
        std::memcpy(pathrec::Bytes(p) + at, name, 1u + name[0]);
        at += 1 + name[0];
    }
    return FNormalizeParsedPath(p);
}
