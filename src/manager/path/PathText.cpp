#include "manager/path/PathText.h"

#include <cstring>

#include "manager/path/PathFormatReader.h"
#include "manager/path/PathRecord.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

namespace {

// Where a writer puts its text: nowhere (sizing), or a block with room.
class TextSink {
public:
    TextSink(unsigned char* out, int32_t room) : m_out(out), m_room(room) {}

    void Put(unsigned char const* bytes, int32_t n) {
        if (m_out && m_length + n <= m_room)
            std::memcpy(m_out + m_length, bytes, static_cast<size_t>(n));
        m_length += n;
    }
    void Put(char const* text) { Put(reinterpret_cast<unsigned char const*>(text), static_cast<int32_t>(std::strlen(text))); }
    int32_t Length() const { return m_length; }
    bool Overflowed() const { return m_out && m_length > m_room; }

private:
    unsigned char* m_out;
    int32_t m_room;
    int32_t m_length = 0;
};

// Writes the text of a path; network paths only with networkForm.
MgErr WriteText(Path_t** p, bool networkForm, TextSink& sink) {
    if (!p)
        return mgNoErr;
    pathrec::View v;
    if (!FIsAPathOrNotAPath(p) || !pathrec::Read(p, &v))
        return mgArgErr;
    if (v.type == fNotAPath || (v.type == fUNCPath && !networkForm))
        return mgNoErr;
    if (v.count == 0) {
        sink.Put(v.type == fRelPath ? "." : "/");
        return mgNoErr;
    }
    unsigned char* c = v.components;
    for (int32_t i = 0; i < v.count; ++i, c += 1 + c[0]) {
        if (i == 0 && v.type == fUNCPath) {
            // \\server\share as //server/share
            for (int32_t j = 1; j <= c[0]; ++j) {
                const unsigned char ch = c[j] == '\\' ? '/' : c[j];
                sink.Put(&ch, 1);
            }
        } else if (c[0] == 0) {
            sink.Put(i == 0 ? ".." : "/..");
        } else {
            if (i > 0 || v.type != fRelPath)
                sink.Put("/");
            sink.Put(c + 1, c[0]);
        }
    }
    return mgNoErr;
}

// The two-pass writer over a long-string buffer.
MgErr WriteTextBuffer(Path_t** p, LStr* buffer, bool networkForm) {
    if (!buffer)
        return mgArgErr;
    const bool sizing = buffer->cnt < 0;
    TextSink sink(sizing ? nullptr : buffer->str, sizing ? 0 : buffer->cnt);
    if (MgErr err = WriteText(p, networkForm, sink))
        return err;
    if (sink.Overflowed())
        return mgArgErr;
    buffer->cnt = sink.Length();
    return mgNoErr;
}

using BufferWriter = MgErr (*)(Path_t** p, LStr* buffer, int32_t option);

MgErr EngineTextBuffer(Path_t** p, LStr* buffer, int32_t) {
    return WriteTextBuffer(p, buffer, false);
}

// Sizes the text, then writes it into the variable's long string with a zero byte after it.
MgErr WriteLStr(Path_t** p, LStr*** var, BufferWriter writer, int32_t option) {
    if (!var)
        return mgArgErr;
    LStr sizing{-1, {0}};
    if (MgErr err = writer(p, &sizing, option))
        return err;
    const int32_t length = sizing.cnt;
    const uint32_t size = static_cast<uint32_t>(sizeof(int32_t)) + static_cast<uint32_t>(length) + 1;
    UHandle h = reinterpret_cast<UHandle>(*var);
    if (MgErr err = DSSetHandleSizeOrNewHandle(&h, size))
        return err;
    *var = reinterpret_cast<LStr**>(h);
    (**var)->cnt = length;
    if (MgErr err = writer(p, **var, option))
        return err;
    (**var)->str[length] = 0;
    return mgNoErr;
}

}  // namespace

DebugStream& operator<<(DebugStream& s, Path_t** p) {
    if (!p)
        return s << "NULL";
    LStr sizing{-1, {0}};
    if (FPathToText(p, &sizing) != mgNoErr)
        return s;
    if (sizing.cnt >= 253)
        return s << "<path too long>";
    union {
        LStr text;
        unsigned char bytes[256];
    } buf;
    buf.text.cnt = sizing.cnt;
    if (FPathToText(p, &buf.text) == mgNoErr) {
        char const* begin = reinterpret_cast<char const*>(buf.text.str);
        s.AppendRange(begin, begin + buf.text.cnt);
    }
    return s;
}

DebugStream& operator<<(DebugStream&& s, Path_t** p) {
    return s << p;
}

// Writers -----------------------------------------------------------------------------------

extern "C" MgErr FPathToText(Path_t** p, LStr* buffer) {
    return WriteTextBuffer(p, buffer, false);
}

extern "C" MgErr FPathToDSString(Path_t** p, LStr*** var) {
    return WriteLStr(p, var, EngineTextBuffer, 0);
}

extern "C" MgErr FPathToFileSystemDSString(Path_t** p, LStr*** var) {
    if (!p || !var)
        return mgArgErr;
    return FPathToDSString(p, var);
}

extern "C" MgErr FPathToAZString(Path_t** p, LStr*** var) {
    return FPathToDSString(p, var);
}

extern "C" UHandle PathToCString(Path_t** p) {
    LStr** s = nullptr;
    if (FPathToDSString(p, &s) != mgNoErr) {
        DSDisposeHandle(reinterpret_cast<UHandle>(s));
        return nullptr;
    }
    UHandle h = reinterpret_cast<UHandle>(s);
    const int32_t length = (*s)->cnt;
    MoveBlock((*s)->str, *h, static_cast<uint32_t>(length) + 1);
    DSSetHandleSize(h, static_cast<uint32_t>(length) + 1);
    return h;
}

extern "C" UHandle PathToCStringAdapter(Path_t** p, void*) {
    return PathToCString(p);
}

std::string PathTextString(Path_t** p) {
    UHandle text = p ? PathToCString(p) : nullptr;
    if (!text)
        return {};
    std::string s(reinterpret_cast<char const*>(*text));
    DSDisposeHandle(text);
    return s;
}

extern "C" MgErr FPathToCStrPtr(Path_t** p, char** out) {
    constexpr int32_t kMaxText = 1023;
    if (!out)
        return mgArgErr;
    *out = reinterpret_cast<char*>(DSNewPtr(kMaxText + 4));
    if (!*out)
        return mFullErr;
    TextSink sizing(nullptr, 0);
    MgErr err = WriteText(p, false, sizing);
    if (err == mgNoErr && sizing.Length() > kMaxText)
        err = mFullErr;
    if (err == mgNoErr) {
        TextSink sink(reinterpret_cast<unsigned char*>(*out), kMaxText);
        WriteText(p, false, sink);
        (*out)[sink.Length()] = 0;
        return mgNoErr;
    }
    DSDisposePtr(reinterpret_cast<UPtr>(*out));
    *out = nullptr;
    return err;
}

extern "C" MgErr PathToPlatformIndependentTextBuf(Path_t** p, LStr* buffer, int32_t option) {
    return WriteTextBuffer(p, buffer, option == 1);
}

extern "C" MgErr PathToPlatformIndependentLStr(Path_t** p, LStr*** var, int32_t option) {
    return WriteLStr(p, var, PathToPlatformIndependentTextBuf, option);
}

extern "C" MgErr ConvertPathToPlatformIndependentText(Path_t** p, LStr*** var) {
    if (FIsEmptyPath(p)) {
        if (!var)
            return mgArgErr;
        UHandle h = reinterpret_cast<UHandle>(*var);
        if (MgErr err = DSSetHandleSizeOrNewHandle(&h, sizeof(int32_t) + 1))
            return err;
        *var = reinterpret_cast<LStr**>(h);
        (**var)->cnt = 0;
        (**var)->str[0] = 0;
        return mgNoErr;
    }
    return PathToPlatformIndependentLStr(p, var, 1);
}

// Parsers -----------------------------------------------------------------------------------

namespace {

// Stores the empty absolute path in the variable.
MgErr StoreEmptyPath(Path_t*** var) {
    Path_t** p = FEmptyPath(*var);
    if (!p)
        return mFullErr;
    *var = p;
    return mgNoErr;
}

}  // namespace

extern "C" MgErr FTextToPath(char const* text, int32_t length, Path_t*** var) {
    if (!var)
        return mgArgErr;
    if (!text) {
        MgErr err = StoreEmptyPath(var);
        DebugStream("manager/PathText", __LINE__, _rcsid_, kDPrintf) << "FTextToPath: NULL text passed in";
        return err;
    }
    PathFormatReaderUnix reader(text, length);
    return BuildPathFromReader(reader, var);
}

extern "C" MgErr FStringToPath(LStr** s, Path_t*** var) {
    if (!var)
        return mgArgErr;
    char const* text = "";
    int32_t length = 0;
    if (s && *s) {
        text = reinterpret_cast<char const*>((*s)->str);
        length = (*s)->cnt;
    }
    MgErr err = FTextToPath(text, length, var);
    if (err != mgNoErr) {
        if (Path_t** p = FNotAPath(*var))
            *var = p;
    }
    return err;
}

extern "C" MgErr FFileSystemStringToPath(LStr** s, Path_t*** var) {
    return FStringToPath(s, var);
}

extern "C" MgErr FFileSystemCStrToPath(char const* s, Path_t*** var) {
    if (!s) {
        DebugStream("manager/PathText", __LINE__, _rcsid_, kDWarn)
            << "FFileSystemCStrToPath: don't pass NULL for text";
        return mgArgErr;
    }
    return FTextToPath(s, static_cast<int32_t>(std::strlen(s)), var);
}

extern "C" MgErr ConvertPlatformIndependentTextToPath(Path_t*** var, char const* text) {
    if (!var)
        return mgArgErr;
    if (!text) {
        MgErr err = StoreEmptyPath(var);
        DebugStream("manager/PathText", __LINE__, _rcsid_, kDPrintf)
            << "ConvertPlatformIndependentTextToPathNew: NULL text passed in";
        return err;
    }
    PathFormatReaderPlatformIndependent reader(text, static_cast<int32_t>(std::strlen(text)));
    return BuildPathFromReader(reader, var);
}

extern "C" void FGetHomeDirCStr(char const*, char* buf) {
    if (!buf)
        return;
    buf[0] = 0;
    try {
        const std::string home = PlatformDefaultIOPath();
        const size_t n = home.size() < 255 ? home.size() : 255;
        std::memcpy(buf, home.data(), n);
        buf[n] = 0;
    } catch (std::bad_alloc const&) {
    }
}
