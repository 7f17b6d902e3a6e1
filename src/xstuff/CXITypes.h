// The plug-in form of the interface values: standard-library strings and
// vectors, variants held by value, type descriptor handles and path
// holders. A plug-in value owns its strings, vectors, variants and paths;
// the picture handle and the object refnum it carries are the engine
// side's, shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/variant/ZbVariant.h"
#include "xstuff/XITypes.h"

// A holder of one path handle (may be null), which it owns.
class cxiPath {
public:
    cxiPath() = default;
    // Starts empty, then holds a duplicate of other's path (none when it
    // cannot be made).
    cxiPath(cxiPath const& other);
    cxiPath(cxiPath&& other) noexcept;
    cxiPath& operator=(cxiPath const& other);
    cxiPath& operator=(cxiPath&& other) noexcept;
    ~cxiPath();

    // Nothing for the handle already held; else the held path is freed and
    // the handle taken, replaced by a duplicate when duplicate is set and
    // the handle is not null. A failed duplication leaves the holder null
    // and gives its error.
    MgErr Set(Path_t** path, bool duplicate);
    Path_t** Get() const { return m_path; }

private:
    Path_t** m_path = nullptr;
};

template <class Items>
struct cxiEnumOf {
    uint32_t value;
};

using cxiClickType = cxiEnumOf<xiClickTypeItems>;
using cxiTool = cxiEnumOf<xiToolItems>;
using cxiTermDirection = cxiEnumOf<xiTermDirectionItems>;

struct cxiLibVersion {
    uint16_t major, minor, fix, build;
    ZB_XI_MEMBERS(major, minor, fix, build)
};

struct cxiBounds {
    int32_t first, second;
    ZB_XI_MEMBERS(first, second)
};

// The coordinates of xiPoint in reverse order.
struct cxiPoint {
    int32_t first, second;
};

// The corner points of xiRect, each with its coordinates in reverse order.
struct cxiRect {
    int32_t v1, v2, v3, v4;
};

struct cxiTermType {
    TDR type;
    std::string name;
    ZB_XI_MEMBERS(type, name)
};

struct cxiError2 {
    std::string s1, s2;
    int32_t code;
    ZB_XI_MEMBERS(s1, s2, code)
};

struct cxiError3 {
    std::string s1, s2, s3, s4;
    ZB_XI_MEMBERS(s1, s2, s3, s4)
};

struct cxiTermRef {
    xiRefnum ref;
    std::string name;
    ZB_XI_MEMBERS(ref, name)
};

struct cxiTerm {
    std::string s1;
    ZbVariant value;
    bool b1, b2;
    cxiRect bounds;
    std::string s2;
    bool b3, b4;
    ZB_XI_MEMBERS(s1, value, b1, b2, bounds, s2, b3, b4)
};

struct cxiTerm2 {
    std::string s1, s2;
    ZbVariant value;
    cxiRect bounds;
    bool b1, b2, b3, b4, b5;
    ZB_XI_MEMBERS(s1, s2, value, bounds, b1, b2, b3, b4, b5)
};

struct cxiTerm3 {
    std::string s1, s2;
    ZbVariant value;
    cxiRect bounds;
    bool b1, b2, b3, b4, b5;
    cxiTermDirection direction;
    ZB_XI_MEMBERS(s1, s2, value, bounds, b1, b2, b3, b4, b5, direction)
};

struct cxiGrowInfo {
    cxiBounds bounds1, bounds2;
    int32_t i1, i2;
    bool b1, b2, b3, b4, b5;
    ZB_XI_MEMBERS(bounds1, bounds2, i1, i2, b1, b2, b3, b4, b5)
};

struct cxiDiff {
    std::string name;
    bool b1, b2;
    ZB_XI_MEMBERS(name, b1, b2)
};

struct cxiStandardHelpInfo {
    std::string s1;
    cxiPath path;
    std::string s2;
    ZB_XI_MEMBERS(s1, path, s2)
};

struct cxiDetailedHelpInfo {
    xiPicture picture;
    cxiRect bounds;
    std::vector<cxiTerm> terms;
    ZB_XI_MEMBERS(picture, bounds, terms)
};

struct cxiSubitemHelpInfo {
    cxiTerm term;
    std::string text;
    ZB_XI_MEMBERS(term, text)
};

struct cxiMenuItem {
    bool b0;
    std::string text;
    bool b1, b2, b3, b4;
    ZB_XI_MEMBERS(b0, text, b1, b2, b3, b4)
};

struct cxiMenuItem2 {
    bool b0;
    std::string text;
    bool b1, b2, b3, b4;
    cxiStandardHelpInfo help;
    ZB_XI_MEMBERS(b0, text, b1, b2, b3, b4, help)
};

struct cxiMenuItem3 {
    std::string s1, s2;
    bool b1, b2, b3, b4, b5;
    cxiStandardHelpInfo help;
    ZB_XI_MEMBERS(s1, s2, b1, b2, b3, b4, b5, help)
};

struct cxiAutotoolRegion {
    cxiRect bounds;
    cxiTool tool;
    ZB_XI_MEMBERS(bounds, tool)
};

struct cxiVersionedVariant {
    cxiLibVersion version;
    ZbVariant value;
    ZB_XI_MEMBERS(version, value)
};

// The plug-in form of each engine record and array element.
template <class XI>
struct CXIOf {};
template <>
struct CXIOf<xiString> {
    using type = std::string;
};
template <>
struct CXIOf<xiPathHandle> {
    using type = cxiPath;
};
#define ZB_CXI_OF(name)         \
    template <>                 \
    struct CXIOf<xi##name> {    \
        using type = cxi##name; \
    };
ZB_CXI_OF(LibVersion)
ZB_CXI_OF(Bounds)
ZB_CXI_OF(Point)
ZB_CXI_OF(Rect)
ZB_CXI_OF(TermType)
ZB_CXI_OF(Error2)
ZB_CXI_OF(Error3)
ZB_CXI_OF(TermRef)
ZB_CXI_OF(Term)
ZB_CXI_OF(Term2)
ZB_CXI_OF(Term3)
ZB_CXI_OF(GrowInfo)
ZB_CXI_OF(Diff)
ZB_CXI_OF(StandardHelpInfo)
ZB_CXI_OF(DetailedHelpInfo)
ZB_CXI_OF(SubitemHelpInfo)
ZB_CXI_OF(MenuItem)
ZB_CXI_OF(MenuItem2)
ZB_CXI_OF(MenuItem3)
ZB_CXI_OF(AutotoolRegion)
ZB_CXI_OF(VersionedVariant)
#undef ZB_CXI_OF

template <class XI>
using CXIOfT = typename CXIOf<XI>::type;
