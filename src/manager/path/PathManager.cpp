#include "manager/path/PathManager.h"

#include <cstdarg>
#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathRecord.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

using pathrec::Builder;
using pathrec::View;

namespace {

bool IsAbsoluteClass(int32_t type) {
    return type == fAbsPath || type == fUNCPath;
}

// Sets the handle to a header without components (allocating one when p is null).
Path_t** HeaderOnly(Path_t** p, int16_t type) {
    if (!p) {
        p = pathrec::NewHandle(pathrec::kHeaderSize);
        if (!p)
            return nullptr;
    } else if (pathrec::Resize(p, pathrec::kHeaderSize) != mgNoErr) {
        return nullptr;
    }
    (*p)->type = type;
    (*p)->count = 0;
    return p;
}

// The consistent view of a path that passes FIsAPath.
bool ReadPath(Path_t** p, View* view) {
    return FIsAPath(p) && pathrec::Read(p, view);
}

// Copies components [first, first + n) of a path into a builder.
bool AddComponents(Builder& list, View const& v, int32_t first, int32_t n) {
    unsigned char* c = v.Component(first);
    for (int32_t i = 0; i < n; ++i, c += 1 + c[0]) {
        if (!list.Add(c))
            return false;
    }
    return true;
}

// Stores type and the first n components of p into out (which may be p).
MgErr StorePrefix(View const& v, int32_t n, int32_t type, Path_t** out) {
    return pathrec::NoThrow([&] {
        Builder list;
        AddComponents(list, v, 0, n);
        return list.Store(out, type);
    });
}

MgErr CopyName(unsigned char const* name, unsigned char* buf) {
    std::memcpy(buf, name, 1u + name[0]);
    return mgNoErr;
}

}  // namespace

// Validity tests ----------------------------------------------------------------------------

extern "C" Bool32 FIsAPath(Path_t** p) {
    return p && *p && ((*p)->type == fAbsPath || (*p)->type == fRelPath) && (*p)->count >= 0;
}

extern "C" Bool32 FIsAPathOrNotAPath(Path_t** p) {
    if (!p || !*p)
        return false;
    if ((*p)->type == fNotAPath)
        return true;
    return (*p)->type >= 0 && (*p)->type <= fUNCPath && (*p)->count >= 0;
}

extern "C" Bool32 FIsAbsPath(Path_t** p) {
    return p && *p && (*p)->type == fAbsPath && (*p)->count >= 0;
}

extern "C" Bool32 FIsAPathOfType(Path_t** p, int32_t type) {
    return FIsAPath(p) && (*p)->type == type;
}

extern "C" Bool32 FIsEmptyPath(Path_t** p) {
    return FIsAPath(p) && (*p)->count == 0;
}

// Creation and disposal ---------------------------------------------------------------------

extern "C" Path_t** FNewPathHandle(int32_t size) {
    return pathrec::NewHandle(size);
}

extern "C" Path_t** FEmptyPath(Path_t** p) {
    return HeaderOnly(p, fAbsPath);
}

extern "C" Path_t** FNotAPath(Path_t** p) {
    return HeaderOnly(p, fNotAPath);
}

extern "C" Path_t** FMakePath(Path_t** p, int32_t type, ...) {
    if (p && !FIsAPathOrNotAPath(p))
        return nullptr;
    if (static_cast<uint16_t>(type) > fUNCPath)
        return nullptr;
    type = static_cast<uint16_t>(type);

    va_list args;
    va_start(args, type);
    int32_t count = 0;
    int32_t size = pathrec::kHeaderSize;
    bool firstEmpty = false;
    va_list sizing;
    va_copy(sizing, args);
    while (auto* name = va_arg(sizing, unsigned char const*)) {
        if (count == 0)
            firstEmpty = name[0] == 0;
        if (++count > kMaxPathComponents)
            break;
        size += 1 + name[0];
    }
    va_end(sizing);
    if (count > kMaxPathComponents) {
        va_end(args);
        return nullptr;
    }

    if (!p) {
        p = pathrec::NewHandle(size);
    } else if (pathrec::Resize(p, size) != mgNoErr) {
        p = nullptr;
    }
    if (p) {
        (*p)->type = static_cast<int16_t>(type);
        (*p)->count = static_cast<int16_t>(count);
        unsigned char* out = pathrec::Components(p);
        for (int32_t i = 0; i < count; ++i) {
            auto* name = va_arg(args, unsigned char const*);
            std::memcpy(out, name, 1u + name[0]);
            out += 1 + name[0];
        }
    }
    va_end(args);

    if (p && type == fAbsPath && count > 0 && firstEmpty) {
        DSDisposeHandle(reinterpret_cast<UHandle>(p));
        return nullptr;
    }
    return p;
}

extern "C" MgErr FDestroyPath(Path_t*** var) {
    if (!var) {
        DebugStream("manager/pathmgr", __LINE__, _rcsid_, kDWarnInternal) << "This is a noop.";
        return mgNoErr;
    }
    if (!*var)
        return mgNoErr;
    MgErr err = DSDisposeHandle(reinterpret_cast<UHandle>(*var));
    *var = nullptr;
    return err;
}

extern "C" MgErr FDisposePath(Path_t** p) {
    DebugStream("manager/pathmgr", __LINE__, _rcsid_, kDWarnInternal)
        << "FDisposePath is deprecated within ZB code; use FDestroyPath instead.";
    FDestroyPath(&p);
    return mgNoErr;
}

extern "C" MgErr FPathToPath(Path_t*** var) {
    if (!var)
        return mgArgErr;
    if (!FIsAPathOrNotAPath(*var)) {
        *var = nullptr;
        return mgArgErr;
    }
    Path_t** copy = pathrec::NewHandle(FPathDataSize(*var));
    if (!copy)
        return mFullErr;
    if (MgErr err = FPathCpy(copy, *var)) {
        DSDisposeHandle(reinterpret_cast<UHandle>(copy));
        return err;
    }
    *var = copy;
    return mgNoErr;
}

extern "C" MgErr FPathCpy(Path_t** dst, Path_t** src) {
    if (!dst || !FIsAPathOrNotAPath(src))
        return mgArgErr;
    if (dst == src)
        return mgNoErr;
    View v;
    if (!pathrec::Read(src, &v))
        return mgArgErr;
    if (MgErr err = pathrec::Resize(dst, pathrec::kHeaderSize + v.bytes))
        return err;
    std::memcpy(pathrec::Bytes(dst), pathrec::Bytes(src), pathrec::kHeaderSize + static_cast<size_t>(v.bytes));
    return mgNoErr;
}

extern "C" MgErr FPathCopyOrDestroy(Path_t** src, Path_t*** var) {
    if (!var)
        return mgArgErr;
    if (!src)
        return FDestroyPath(var);
    if (!*var) {
        *var = FEmptyPath(nullptr);
        if (!*var)
            return mFullErr;
    }
    return FPathCpy(*var, src);
}

// Queries and type --------------------------------------------------------------------------

extern "C" MgErr FGetPathType(Path_t** p, int32_t* type) {
    if (!type)
        return mgArgErr;
    if (!FIsAPathOrNotAPath(p)) {
        *type = fNotAPath;
        return mgArgErr;
    }
    *type = (*p)->type;
    return mgNoErr;
}

extern "C" MgErr FSetPathType(Path_t** p, int32_t type) {
    if (!FIsAPath(p) || !(type == fAbsPath || type == fRelPath || type == fUNCPath))
        return mgArgErr;
    (*p)->type = static_cast<int16_t>(type);
    return mgNoErr;
}

extern "C" int32_t FDepth(Path_t** p) {
    return FIsAPath(p) ? (*p)->count : -1;
}

extern "C" int32_t FPathDataSize(Path_t** p) {
    View v;
    if (!FIsAPathOrNotAPath(p) || !pathrec::Read(p, &v)) {
        DebugStream("manager/pathmgr", __LINE__, _rcsid_, kDWarn) << "bad path";
        return 0;
    }
    return pathrec::kHeaderSize + v.bytes;
}

extern "C" int32_t FShrinkPath(Path_t** p) {
    const int32_t size = FPathDataSize(p);
    if (size <= pathrec::kHeaderSize)
        return 0;
    FEmptyPath(p);
    return size - pathrec::kHeaderSize;
}

extern "C" MgErr FPathToURL(Path_t**, LStr***) {
    return fnfErr;
}

// Components --------------------------------------------------------------------------------

extern "C" MgErr FAppendName(Path_t** p, unsigned char const* name) {
    View v;
    if (!ReadPath(p, &v))
        return mgArgErr;
    const int32_t length = name ? name[0] : 0;
    if (length == 0 && IsAbsoluteClass(v.type))
        return mgArgErr;
    if (v.count >= kMaxPathComponents)
        return mgArgErr;
    const int32_t at = pathrec::kHeaderSize + v.bytes;
    if (MgErr err = pathrec::Resize(p, at + 1 + length))
        return err;
    unsigned char* out = pathrec::Bytes(p) + at;
    out[0] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(out + 1, name + 1, static_cast<size_t>(length));
    ++(*p)->count;
    return mgNoErr;
}

extern "C" MgErr FAppendCStrName(Path_t** p, char const* name) {
    unsigned char pstr[256];
    CToPStr(name ? name : "", pstr);
    return FAppendName(p, pstr);
}

extern "C" MgErr FDirName(Path_t** p, Path_t** out) {
    View v;
    if (!ReadPath(p, &v) || v.count < 1 || !out)
        return mgArgErr;
    return StorePrefix(v, v.count - 1, v.type, out);
}

extern "C" MgErr FName(Path_t** p, unsigned char** name) {
    View v;
    if (!name || !ReadPath(p, &v) || v.count < 1)
        return mgArgErr;
    unsigned char copy[256];
    CopyName(v.Component(v.count - 1), copy);
    const uint32_t size = 1u + copy[0];
    if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(name), size))
        return err;
    std::memcpy(*name, copy, size);
    return mgNoErr;
}

extern "C" MgErr FNamePtr(Path_t** p, unsigned char* buf) {
    View v;
    if (!buf)
        return mgArgErr;
    if (!ReadPath(p, &v) || v.count < 1) {
        buf[0] = 0;
        return mgArgErr;
    }
    return CopyName(v.Component(v.count - 1), buf);
}

extern "C" unsigned char* FLastNamePtr(Path_t** p) {
    View v;
    if (!ReadPath(p, &v) || v.count < 1)
        return nullptr;
    return v.Component(v.count - 1);
}

extern "C" MgErr FNthName(Path_t** p, int32_t i, unsigned char* buf) {
    View v;
    if (!buf || !ReadPath(p, &v))
        return mgArgErr;
    const int32_t index = i < 0 ? v.count + i : i;
    if (index < 0 || index >= v.count)
        return mgArgErr;
    return CopyName(v.Component(index), buf);
}

extern "C" MgErr FSetNthName(Path_t** p, unsigned char const* name, int32_t i) {
    View v;
    if (!name || !ReadPath(p, &v) || i < 0 || i >= v.count)
        return mgArgErr;
    return pathrec::NoThrow([&] {
        Builder list;
        AddComponents(list, v, 0, i);
        list.Add(name);
        AddComponents(list, v, i + 1, v.count - i - 1);
        return list.Store(p, v.type);
    });
}

extern "C" MgErr FVolName(Path_t** p, Path_t** out) {
    View v;
    if (!FIsAbsPath(p) || !pathrec::Read(p, &v) || v.count < 1 || !out)
        return mgArgErr;
    return StorePrefix(v, 1, v.type, out);
}

extern "C" void FGetFileExtension(char const* name, char* ext) {
    if (!ext)
        return;
    ext[0] = 0;
    if (!name)
        return;
    char const* dot = std::strrchr(name, '.');
    if (dot && dot != name)
        std::strcpy(ext, dot);
}

// Composition, normalisation and comparison -------------------------------------------------

namespace {

MgErr Normalise(Path_t** p, bool climbingIsRelative) {
    View v;
    if (!FIsAPathOrNotAPath(p) || !pathrec::Read(p, &v))
        return mgArgErr;
    return pathrec::NoThrow([&] {
        Builder list;
        unsigned char* c = v.components;
        for (int32_t i = 0; i < v.count; ++i, c += 1 + c[0])
            list.AddNormalised(c);
        if (!pathrec::ClimbsAboveRoot(v.type, list))
            return list.Store(p, v.type);
        return climbingIsRelative ? list.Store(p, fRelPath) : MgErr{mgArgErr};
    });
}

}  // namespace

extern "C" MgErr FNormalizePath(Path_t** p) {
    return Normalise(p, false);
}

MgErr FNormalizeParsedPath(Path_t** p) {
    return Normalise(p, true);
}

extern "C" MgErr FAddPath(Path_t** base, Path_t** rel, Path_t** out) {
    const bool relToPath = FIsAPath(base) && FIsAPathOfType(rel, fRelPath);
    const bool absToRoot = FIsAbsPath(base) && (*base)->count == 0 && FIsAbsPath(rel);
    View b, r;
    if (!(relToPath || absToRoot) || !out || !pathrec::Read(base, &b) || !pathrec::Read(rel, &r))
        return mgArgErr;
    if (b.count + r.count > kMaxPathComponents)
        return mgArgErr;
    return pathrec::NoThrow([&] {
        Builder list;
        unsigned char* c = b.components;
        for (int32_t i = 0; i < b.count; ++i, c += 1 + c[0])
            list.AddNormalised(c);
        c = r.components;
        for (int32_t i = 0; i < r.count; ++i, c += 1 + c[0])
            list.AddNormalised(c);
        return pathrec::ClimbsAboveRoot(b.type, list) ? MgErr{mgArgErr} : list.Store(out, b.type);
    });
}

extern "C" MgErr FRelPath(Path_t** start, Path_t** end, Path_t** out) {
    View s, e;
    if (!FIsAbsPath(start) || !FIsAbsPath(end) || !out || !pathrec::Read(start, &s) ||
        !pathrec::Read(end, &e))
        return mgArgErr;
    int32_t common = 0;
    unsigned char* a = s.components;
    unsigned char* b = e.components;
    while (common < s.count && common < e.count && PStrCaseEqual(a, b)) {
        a += 1 + a[0];
        b += 1 + b[0];
        ++common;
    }
    const int32_t ups = s.count - common;
    if (ups + e.count - common > kMaxPathComponents)
        return mgArgErr;
    return pathrec::NoThrow([&] {
        Builder list;
        static const unsigned char kUpLevel[1] = {0};
        for (int32_t i = 0; i < ups; ++i)
            list.Add(kUpLevel);
        AddComponents(list, e, common, e.count - common);
        return list.Store(out, fRelPath);
    });
}

namespace {

// Reads two paths for a comparison that needs them of one type: false when either is null or
// inconsistent or the types differ.
bool ReadSameType(Path_t** a, Path_t** b, View* va, View* vb) {
    return a && b && *a && *b && (*a)->type == (*b)->type && pathrec::Read(a, va) && pathrec::Read(b, vb);
}

}  // namespace

extern "C" int32_t FPathCmp(Path_t** a, Path_t** b) {
    if (a == b)
        return 0;
    View va, vb;
    if (!ReadSameType(a, b, &va, &vb))
        return -1;
    const int32_t n = va.count < vb.count ? va.count : vb.count;
    unsigned char* x = va.components;
    unsigned char* y = vb.components;
    for (int32_t i = 0; i < n; ++i, x += 1 + x[0], y += 1 + y[0]) {
        if (!PStrCaseEqual(x, y))
            return i + 1;
    }
    return va.count == vb.count ? 0 : n + 1;
}

extern "C" Bool32 FPathEqual(Path_t** a, Path_t** b) {
    return FPathCmp(a, b) == 0;
}

namespace {

// Sort classes of path types: absolute kinds, relative, then everything else.
int32_t TypeClass(int32_t type) {
    if (IsAbsoluteClass(type))
        return 0;
    return type == fRelPath ? 1 : 2;
}

}  // namespace

extern "C" int32_t FPathCmpLexical(Path_t** a, Path_t** b) {
    if (a == b)
        return 0;
    if (!a || !*a)
        return -1;
    if (!b || !*b)
        return 1;
    const int32_t ca = TypeClass((*a)->type);
    const int32_t cb = TypeClass((*b)->type);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    if (ca == 2)
        return 0;
    View va, vb;
    const bool okA = pathrec::Read(a, &va);
    const bool okB = pathrec::Read(b, &vb);
    if (!okA || !okB)
        return okA - okB;
    const int32_t n = va.count < vb.count ? va.count : vb.count;
    unsigned char* x = va.components;
    unsigned char* y = vb.components;
    for (int32_t i = 0; i < n; ++i, x += 1 + x[0], y += 1 + y[0]) {
        if (int32_t d = PStrCaseCmp(x, y))
            return d;
    }
    return va.count - vb.count;
}

extern "C" int32_t FPathCmpOrdered(Path_t** a, Path_t** b, int32_t) {
    return FPathCmpLexical(a, b);
}

extern "C" int32_t FPathCmpTail(Path_t** a, Path_t** b) {
    if (a == b)
        return 0;
    View va, vb;
    if (!ReadSameType(a, b, &va, &vb))
        return -1;
    const int32_t n = va.count < vb.count ? va.count : vb.count;
    const int32_t most = va.count < vb.count ? vb.count : va.count;
    unsigned char* x = va.Component(va.count - n);
    unsigned char* y = vb.Component(vb.count - n);
    int32_t run = 0;
    for (int32_t i = 0; i < n; ++i, x += 1 + x[0], y += 1 + y[0])
        run = PStrCaseEqual(x, y) ? run + 1 : 0;
    return run == most ? 0 : run + 1;
}

extern "C" {

Path gEmptyPath = nullptr;
Path gNotAPath = nullptr;

MgErr InitPathConstants(void) {
    if (!gEmptyPath && !(gEmptyPath = FEmptyPath(nullptr)))
        return mFullErr;
    if (!gNotAPath && !(gNotAPath = FNotAPath(nullptr)))
        return mFullErr;
    return mgNoErr;
}

void UninitPathConstants(void) {
    FDestroyPath(&gEmptyPath);
    FDestroyPath(&gNotAPath);
}

}  // extern "C"
