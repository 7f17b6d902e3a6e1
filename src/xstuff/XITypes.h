// The engine form of the values that cross the extension-node interface:
// each type is laid out as the engine lays out a datum of the descriptor its
// GetTDR builds and interns anew on every call (the caller owns the handle),
// and DisposeXIType frees what a value owns. Records are unnamed clusters of
// unnamed elements, arrays one-dimensional arrays of variable size, and
// enumerations unsigned 32-bit integers named with their items.
//
// Every release DisposeXIType makes also clears the member it freed, so a
// value disposed twice frees nothing twice.
#pragma once

#include <cstdint>
#include <tuple>

#include "data/core/ArraySizing.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/threads/CookieJar.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZbVariant;

// Elements as they stand in a datum.
using xiBoolean = uint8_t;       // 0 false, any other value true
using xiString = LStrHandle;     // null: empty
using xiPathHandle = Path_t**;   // may be null
using xiVariant = ZbVariant*;    // may be null
using xiPicture = UHandle;       // not owned by the plug-in form
using xiRefnum = MagicCookie_t;  // an object reference of class "Terminal"

// The members of a record (or of its plug-in form) in element order.
#define ZB_XI_MEMBERS(...)                         \
    auto Members() { return std::tie(__VA_ARGS__); } \
    auto Members() const { return std::tie(__VA_ARGS__); }

// An enumeration: the descriptor name and the items of Items.
template <class Items>
struct xiEnumOf {
    uint32_t value;
    static TDR GetTDR();
};

struct xiClickTypeItems {
    static constexpr char const* kName = "Click Type";
    static constexpr char const* kItems[] = {"Operate Click", "Popup Click"};
};
struct xiToolItems {
    static constexpr char const* kName = "Tool";
    static constexpr char const* kItems[] = {"Operating Tool", "Placement Tool", "Labelling Tool", "Wiring Tool",
                                             "Scroll Tool",    "Breakpoint Tool", "Probe Tool",   "Auto Tool"};
};
struct xiTermDirectionItems {
    static constexpr char const* kName = "Term Direction";
    static constexpr char const* kItems[] = {"Auto", "Up", "Down", "Left", "Right", "Center"};
};

using xiClickType = xiEnumOf<xiClickTypeItems>;
using xiTool = xiEnumOf<xiToolItems>;
using xiTermDirection = xiEnumOf<xiTermDirectionItems>;

// An array: a handle to an int32 count and the elements after it, from the
// element's aligned offset; null is an empty array.
template <class Elem>
struct xiArrayOf {
    UHandle handle;
    static TDR GetTDR();
    // The element descriptor.
    static TDR GetEltTDR();
};

struct xiLibVersion {
    uint16_t major, minor, fix, build;
    ZB_XI_MEMBERS(major, minor, fix, build)
    static TDR GetTDR();
};

struct xiBounds {
    int32_t first, second;
    ZB_XI_MEMBERS(first, second)
    static TDR GetTDR();
};

struct xiPoint {
    int32_t first, second;
    ZB_XI_MEMBERS(first, second)
    static TDR GetTDR();
};

struct xiRect {
    int32_t v1, v2, v3, v4;
    ZB_XI_MEMBERS(v1, v2, v3, v4)
    static TDR GetTDR();
};

struct xiTermType {
    xiVariant type;
    xiString name;
    ZB_XI_MEMBERS(type, name)
    static TDR GetTDR();
};

struct xiError2 {
    xiString s1, s2;
    int32_t code;
    ZB_XI_MEMBERS(s1, s2, code)
    static TDR GetTDR();
};

struct xiError3 {
    xiString s1, s2, s3, s4;
    ZB_XI_MEMBERS(s1, s2, s3, s4)
    static TDR GetTDR();
};

struct xiTermRef {
    xiRefnum ref;
    xiString name;
    ZB_XI_MEMBERS(ref, name)
    static TDR GetTDR();
};

struct xiTerm {
    xiString s1;
    xiVariant value;
    xiBoolean b1, b2;
    xiRect bounds;
    xiString s2;
    xiBoolean b3, b4;
    ZB_XI_MEMBERS(s1, value, b1, b2, bounds, s2, b3, b4)
    static TDR GetTDR();
};

struct xiTerm2 {
    xiString s1, s2;
    xiVariant value;
    xiRect bounds;
    xiBoolean b1, b2, b3, b4, b5;
    ZB_XI_MEMBERS(s1, s2, value, bounds, b1, b2, b3, b4, b5)
    static TDR GetTDR();
};

struct xiTerm3 {
    xiString s1, s2;
    xiVariant value;
    xiRect bounds;
    xiBoolean b1, b2, b3, b4, b5;
    xiTermDirection direction;
    ZB_XI_MEMBERS(s1, s2, value, bounds, b1, b2, b3, b4, b5, direction)
    static TDR GetTDR();
};

struct xiGrowInfo {
    xiBounds bounds1, bounds2;
    int32_t i1, i2;
    xiBoolean b1, b2, b3, b4, b5;
    ZB_XI_MEMBERS(bounds1, bounds2, i1, i2, b1, b2, b3, b4, b5)
    static TDR GetTDR();
};

struct xiDiff {
    xiString name;
    xiBoolean b1, b2;
    ZB_XI_MEMBERS(name, b1, b2)
    static TDR GetTDR();
};

struct xiStandardHelpInfo {
    xiString s1;
    xiPathHandle path;
    xiString s2;
    ZB_XI_MEMBERS(s1, path, s2)
    static TDR GetTDR();
};

using xiTermArray = xiArrayOf<xiTerm>;

struct xiDetailedHelpInfo {
    xiPicture picture;
    xiRect bounds;
    xiTermArray terms;
    ZB_XI_MEMBERS(picture, bounds, terms)
    static TDR GetTDR();
};

struct xiSubitemHelpInfo {
    xiTerm term;
    xiString text;
    ZB_XI_MEMBERS(term, text)
    static TDR GetTDR();
};

struct xiMenuItem {
    xiBoolean b0;
    xiString text;
    xiBoolean b1, b2, b3, b4;
    ZB_XI_MEMBERS(b0, text, b1, b2, b3, b4)
    static TDR GetTDR();
};

struct xiMenuItem2 {
    xiBoolean b0;
    xiString text;
    xiBoolean b1, b2, b3, b4;
    xiStandardHelpInfo help;
    ZB_XI_MEMBERS(b0, text, b1, b2, b3, b4, help)
    static TDR GetTDR();
};

struct xiMenuItem3 {
    xiString s1, s2;
    xiBoolean b1, b2, b3, b4, b5;
    xiStandardHelpInfo help;
    ZB_XI_MEMBERS(s1, s2, b1, b2, b3, b4, b5, help)
    static TDR GetTDR();
};

struct xiAutotoolRegion {
    xiRect bounds;
    xiTool tool;
    ZB_XI_MEMBERS(bounds, tool)
    static TDR GetTDR();
};

struct xiVersionedVariant {
    xiLibVersion version;
    xiVariant value;
    ZB_XI_MEMBERS(version, value)
    static TDR GetTDR();
};

using xiStringArray = xiArrayOf<xiString>;
using xiPathArray = xiArrayOf<xiPathHandle>;
using xiTermTypeArray = xiArrayOf<xiTermType>;
using xiError2Array = xiArrayOf<xiError2>;
using xiError3Array = xiArrayOf<xiError3>;
using xiTermRefArray = xiArrayOf<xiTermRef>;
using xiTerm2Array = xiArrayOf<xiTerm2>;
using xiTerm3Array = xiArrayOf<xiTerm3>;
using xiDiffArray = xiArrayOf<xiDiff>;
using xiMenuItemArray = xiArrayOf<xiMenuItem>;
using xiMenuItem2Array = xiArrayOf<xiMenuItem2>;
using xiMenuItem3Array = xiArrayOf<xiMenuItem3>;
using xiAutotoolRegionArray = xiArrayOf<xiAutotoolRegion>;

// Elements that own nothing.
inline void DisposeXIType(xiBoolean&) {}
inline void DisposeXIType(uint16_t&) {}
inline void DisposeXIType(int32_t&) {}
template <class Items>
void DisposeXIType(xiEnumOf<Items>&) {}
// The picture belongs to the image layer, which frees nothing on this target.
inline void DisposeXIType(xiPicture& picture) {
    picture = nullptr;
}
void DisposeXIType(xiString& s);
void DisposeXIType(xiPathHandle& path);
void DisposeXIType(xiVariant& variant);
// Released through the VI server's object references (nothing without it).
void DisposeXIType(xiRefnum& ref);

// A record: its members in element order.
template <class Record>
    requires requires(Record r) { r.Members(); }
void DisposeXIType(Record& record) {
    std::apply([](auto&... member) { (DisposeXIType(member), ...); }, record.Members());
}

// The elements of an array handle, placed by the engine's rule over the
// element descriptor; null for a null handle or when the descriptor cannot
// be built.
template <class Elem>
Elem* XIArrayElements(UHandle array) {
    TDR const elt = xiArrayOf<Elem>::GetEltTDR();
    if (!array || !*array || elt.IsEmpty())
        return nullptr;
    return reinterpret_cast<Elem*>(*array + ArrayHeaderSize(elt, 1));
}

// An array: each element, then the handle, which becomes null.
template <class Elem>
void DisposeXIType(xiArrayOf<Elem>& array) {
    if (!array.handle)
        return;
    if (Elem* const elts = XIArrayElements<Elem>(array.handle)) {
        int32_t const n = ArrayLengthWord(array.handle);
        for (int32_t i = 0; i < n; ++i)
            DisposeXIType(elts[i]);
    }
    DSDisposeHandle(array.handle);
    array.handle = nullptr;
}
