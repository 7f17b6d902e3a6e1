// Tagged data tables: named values of any type, each with a 32-bit user tag,
// in the order they were first stored. Names are unique and compared
// exactly. An element keeps its value flattened, so that the table holds no
// live data of other types.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/variant/ZbVariant.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBContext;
class ZBDataReader;
class ZBDataWriter;

// The flatten version of the values an element keeps.
inline constexpr uint32_t kTagValueVersion = 0x08208002;

class TagDataEntry {
public:
    TagDataEntry() = default;
    ~TagDataEntry();
    TagDataEntry(TagDataEntry const&) = delete;
    TagDataEntry& operator=(TagDataEntry const&) = delete;

    // Copies the name (2 when that fails), stores the tag (0 without one),
    // records the context of the value's type and flattens the value (none
    // for null).
    MgErr Set(LStrHandle name, int32_t const* tag, ZbVariant const* value);
    // The value read back into *value in the context (the recorded one when
    // null); without a value *value stays as it is.
    MgErr GetValue(ZbVariant** value, ZBContext* context = nullptr) const;
    // Flattens the new value first (its error changes nothing). With
    // previous, the old value is read back there (an empty variant when
    // there was none); when that fails nothing changes. The tag is replaced
    // when one is given.
    MgErr Replace(int32_t const* tag, ZbVariant const* value, ZbVariant** previous);
    // The flattened value: a count, then the bytes; null when there is none.
    LStrHandle Flat() const { return m_flat; }

    LStrHandle Name() const { return m_name; }
    int32_t Tag() const { return m_tag; }
    void SetTag(int32_t tag) { m_tag = tag; }
    ZBContext* Context() const { return m_context; }

private:
    LStrHandle m_name = nullptr;
    int32_t m_tag = 0;
    ZBContext* m_context = nullptr;
    LStrHandle m_flat = nullptr;
};

class TagDataTable {
public:
    TagDataTable() = default;
    ~TagDataTable() { Clear(); }
    TagDataTable(TagDataTable const&) = delete;
    TagDataTable& operator=(TagDataTable const&) = delete;

    // Disposes every element; how many there were.
    int32_t Clear();
    // The index of the name (its element into *element when given); -1 for
    // a null name or a name not held.
    int32_t FindElement(LStrHandle name, TagDataEntry** element) const;
    // Replaces the value of a name held, in its place; else appends a new
    // element (*previous, when given, becomes null). 1 for a null name, 2
    // when memory runs out.
    MgErr SetElement(LStrHandle name, int32_t const* tag, ZbVariant const* value, ZbVariant** previous);
    // Replaces the tag of a name held; whether it was held.
    bool SetTag(LStrHandle name, int32_t tag);
    // *value becomes empty (null), then for a name held the tag and the
    // value are returned; *found tells which. Each output may be null.
    MgErr GetElement(LStrHandle name, int32_t* found, int32_t* tag, ZbVariant** value) const;
    // Removes the name, handing over its tag and value when asked (a value
    // that cannot be read back is reported, the name removed all the same);
    // whether it was held.
    bool DeleteElement(LStrHandle name, int32_t* tag, ZbVariant** value);
    bool IsEmpty() const { return m_elements.empty(); }
    // Adds the elements of a saved table read at the reader's version, each
    // with the tag (replacing an element of the same name): the count, then
    // per element its name, at old versions a byte count, and its value as
    // a variant. 1 for a count that is too large even byte-reversed; else
    // the first error of the reader or of an element.
    MgErr Unflatten(ZBDataReader* reader, int32_t tag);
    // Writes the saved form at the writer's version, of every element or
    // only of those with a nonzero tag; stops at the first value that cannot
    // be read back.
    MgErr Flatten(ZBDataWriter* writer, bool onlyTagged) const;

private:
    std::vector<std::unique_ptr<TagDataEntry>> m_elements;
};

// Installs the reading of saved tables into the hooks of the loader's tag
// readers.
void InstallTagDataTableHooks();
