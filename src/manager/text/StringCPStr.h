// Concatenated Pascal strings: an int32 count followed by that many Pascal
// strings (length byte and text) back to back, without padding. The handle
// may be larger than the data.
//
// Every walk over a list held in a handle stays inside the handle: members
// that would run past its end are not part of the list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct CPStr {
    int32_t cnt;
    unsigned char str[1];
};
typedef CPStr* CPStrPtr;
typedef CPStr** CPStrHandle;

class BinDataReader;
class BinDataWriter;
class ZBSubString;

// Walks the members of list data of at most `size` bytes (SIZE_MAX when the
// caller vouches for the data). The count word must lie inside the size for
// any member to be reached; a negative count holds no members.
class CPStrCursor {
public:
    CPStrCursor(CPStr const* list, std::size_t size);

    bool AtEnd() const { return m_index >= m_count; }
    // The current member, or the byte after the last member at the end.
    unsigned char const* Member() const { return m_base + m_offset; }
    void Next();
    int32_t Index() const { return m_index; }
    // Offset of the current member from the start of the list.
    std::size_t Offset() const { return m_offset; }

private:
    // Stops the walk when the current member does not fit.
    void Check();

    unsigned char const* m_base;
    std::size_t m_size;
    std::size_t m_offset;
    int32_t m_index = 0;
    int32_t m_count;
};

// Comparison of a key with a member: 0 when they match.
typedef int32_t (*CPStrCompareProc)(ConstPStr key, ConstPStr member);

extern "C" {

// Bytes of the data: 4 plus length + 1 of every member.
int32_t CPStrSize(CPStr const* list);
// Member i, i pinned to the members; with none, the byte after the count.
unsigned char* CPStrIndex(CPStrHandle list, int32_t i);
MgErr CPStrInsert(CPStrHandle list, ConstPStr s, int32_t at);
// Inserts a copy of s as member at (above the count appends, negative inserts
// first). exact nonzero sizes the handle to exactly the new data, 0 only
// grows it. 42 for a missing list or string.
MgErr CPStrInsertEfficient(CPStrHandle list, ConstPStr s, int32_t at, int32_t exact);
// Removes member i (pinned); 1 when there is none.
MgErr CPStrRemove(CPStrHandle list, int32_t i);
// Replaces member i (pinned) by a copy of s; 1 when there is none.
MgErr CPStrReplace(CPStrHandle list, ConstPStr s, int32_t i);
// Makes the handle hold the empty list in 4 bytes; 1 without data.
MgErr CPStrEmpty(CPStrHandle list);
// Makes *var hold n empty strings, creating the handle when *var is null.
MgErr CPStrSetEmptyStrings(CPStrHandle* var, int32_t n);
// Index of the first member for which compare(key, member) gives 0, or -1.
int32_t CPStrFindIndex(CPStrHandle list, ConstPStr key, CPStrCompareProc compare);
// Pairwise PStrCmp over the smaller count, then the count difference.
int32_t CPStrCmp(CPStr const* a, CPStr const* b);
int32_t CPStrEqual(CPStr const* a, CPStr const* b);
// src holds an int16 count followed by the strings; dst, which needs room for
// the handle's size + 2 bytes, receives the count as int32 and the strings.
MgErr CPStrFromShortCount(UHandle src, CPStr* dst);

}  // extern "C"

// A list of Pascal strings in one handle that the list owns; a null handle
// (before the first insertion) is the empty list.
class CPStrList {
public:
    CPStrList() = default;
    // Takes the handle over.
    explicit CPStrList(CPStrHandle handle) : m_handle(handle) {}
    // A copy of the data; the empty list when memory is short.
    explicit CPStrList(CPStr const* data);
    ~CPStrList();
    CPStrList(CPStrList const&) = delete;
    CPStrList& operator=(CPStrList const&) = delete;

    MgErr CopyFrom(CPStrList const& other);
    // This list's handle becomes a copy of the data (0 bytes for null).
    MgErr Assign(CPStr const* data);
    // Empties the list and keeps the handle.
    void Clear();

    int32_t Count() const;
    // The member (index pinned); null when the list is empty.
    ConstPStr Get(int i) const;
    // One walk over the members, where Count and Get each walk the list.
    CPStrCursor Members() const;
    ConstPStr operator[](int i) const { return Get(i); }

    // 1 for a null string; a negative index appends.
    MgErr Insert(unsigned char const* s, int at);
    // The text cut at 255 bytes.
    MgErr Insert(ZBSubString const& s, int at);
    MgErr Remove(int i);

    int32_t Compare(CPStrList const& other) const;
    int32_t CompareNoCase(CPStrList const& other) const;
    bool operator==(CPStrList const& other) const;
    bool EqualNoCase(CPStrList const& other) const;

    // The flat form through a binary writer: the count (WriteI32), then each
    // member (WritePStr, alignment 1). Returns the writer's error. These two
    // are defined beside the binary reader and writer.
    MgErr Flatten(BinDataWriter* writer) const;
    // Replaces the members by those of the flat form, stopping at the first
    // error of the reader or of the list.
    MgErr UnFlatten(BinDataReader* reader);

private:
    // Appends members behind the last one in amortised constant time and
    // cuts the handle to the data when done.
    class Appender {
    public:
        explicit Appender(CPStrList& list) : m_list(list) {}
        ~Appender();
        Appender(Appender const&) = delete;
        Appender& operator=(Appender const&) = delete;
        MgErr Append(ConstPStr s);

    private:
        CPStrList& m_list;
        std::size_t m_end = 0;
    };

    // Data bytes of the handle, 0 without one.
    std::size_t HandleSize() const;
    template <class Order>
    int32_t CompareBy(CPStrList const& other, Order order) const;
    template <class Same>
    bool EqualBy(CPStrList const& other, Same same) const;

    CPStrHandle m_handle = nullptr;
};

// A shared empty list for defaults; only read.
extern CPStrList gEmptyCPStrList;
