// Substrings: a view of a run of bytes that knows the storage it lies in, so
// that one set of editing operations builds text into any kind of storage.
// A view owns nothing (except the text buffer below) and must not outlive
// its storage; a view of a handle variable re-reads the handle after each of
// its own resizes, and goes stale when other code changes the handle.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZbString.h"

// The kinds of storage behind a view.
enum ZBSubStringClass : int32_t {
    kSubStrFixed = 1,       // read-only bytes, a C string or the text of a long string
    kSubStrPStr = 4,        // a Pascal string in a 256-byte buffer, up to 254 bytes
    kSubStrCBuffer = 5,     // a caller's buffer with room for a terminating NUL
    kSubStrLStrPtr = 7,     // read-only text of a long string given by pointer
    kSubStrLStrVar = 10,    // a variable holding a long-string handle
    kSubStrCPStrMember = 11,  // one member of a concatenated Pascal-string list
    kSubStrTextBuf = 12     // a text buffer, inline or in its own handle
};

// What follows the view in a text buffer.
struct TextBufTail {
    static constexpr int32_t kInlineSize = 255;

    int32_t inHandle;  // 0: the text is in the inline buffer; 1: in the handle
    LStrHandle handle;
    unsigned char inlineText[kInlineSize + 1];
};

// The longest text a substring can hold: a long string's count less its own size.
inline constexpr int32_t kZBSubStringMaxLength = INT32_MAX - int32_t(sizeof(int32_t));

class ZBSubString {
public:
    // Read-only views.
    ZBSubString(void const* text, int32_t length);
    explicit ZBSubString(char const* s);
    explicit ZBSubString(LStrHandle h);
    explicit ZBSubString(LStrHandle const* var);
    explicit ZBSubString(LStr const* s);
    // A caller's buffer of `capacity` bytes, terminating NUL included.
    ZBSubString(int32_t capacity, void* buffer, int32_t length);
    ZBSubString(int32_t capacity, char* s);
    // The handle held in *var, created, resized or disposed as the text changes.
    explicit ZBSubString(LStrHandle* var);
    // Member index (pinned) of the list.
    ZBSubString(CPStrHandle list, int32_t index);
    // The Pascal string in a 256-byte buffer.
    static ZBSubString OverPStr(PStr buffer);

    unsigned char* Text() const { return m_text; }
    int32_t Length() const { return m_length; }
    int32_t Step() const { return m_step; }
    int32_t Class() const { return m_class; }

    // Makes the text n bytes long in its storage; 1 when the storage cannot
    // hold n bytes, or the memory manager's error.
    MgErr Resize(int32_t n);

    // Resizes to the source's length and copies it; the text is unchanged
    // when the resize fails.
    MgErr Assign(void const* p, int32_t n);
    MgErr Assign(char const* s);
    MgErr Assign(ConstPStr p);
    MgErr Assign(LStr const* s);
    MgErr Assign(LStrHandle h);
    MgErr Assign(LStrHandle const* var);
    MgErr Assign(ZBSubString const& s);

    // Byte differences of the first differing bytes, else the length difference.
    int32_t Compare(void const* p, int32_t n) const;
    int32_t Compare(char const* s) const;
    int32_t Compare(ZBSubString const& s) const;
    // The same on lower-cased bytes.
    int32_t CompareNoCase(void const* p, int32_t n) const;
    int32_t CompareNoCase(char const* s) const;
    int32_t CompareNoCase(ZBSubString const& s) const;

    // Narrows the view past leading and trailing white space.
    void Trim();

    // Replaces oldLength bytes at `at` (outside the text: the end) by n bytes
    // from p; a null p leaves the new bytes as they are.
    MgErr Replace(void const* p, int32_t n, int32_t at, int32_t oldLength);
    MgErr Replace(char const* s, int32_t at, int32_t oldLength);
    MgErr Replace(ZBSubString const& s, int32_t at, int32_t oldLength);
    MgErr Insert(void const* p, int32_t n, int32_t at) { return Replace(p, n, at, 0); }
    MgErr Insert(char const* s, int32_t at) { return Replace(s, at, 0); }
    MgErr Insert(ZBSubString const& s, int32_t at) { return Replace(s, at, 0); }
    MgErr Append(void const* p, int32_t n) { return Insert(p, n, m_length); }
    MgErr Append(char const* s) { return Insert(s, m_length); }
    MgErr Append(ZBSubString const& s) { return Insert(s, m_length); }
    // Appends v in decimal.
    MgErr AppendDecimal(int32_t v);
    // Replaces every occurrence of find; count (may be null) receives how many.
    MgErr ReplaceAll(ZBSubString const& find, ZBSubString const& replacement, int32_t* count);

    // Position of the first occurrence at or after from, or -1.
    int32_t Find(void const* p, int32_t n, int32_t from) const;
    int32_t Find(char const* s, int32_t from) const;
    int32_t Find(ZBSubString const& s, int32_t from) const;
    int32_t FindNoCase(void const* p, int32_t n, int32_t from) const;
    int32_t FindNoCase(char const* s, int32_t from) const;
    int32_t FindNoCase(ZBSubString const& s, int32_t from) const;
    // Position of the first byte at or after from that is in the set, or -1.
    int32_t FindAnyOf(void const* set, int32_t n, int32_t from) const;
    int32_t FindAnyOf(char const* set, int32_t from) const;

    // At most size - 1 bytes and a NUL; 1 (and nothing written) for size <= 0.
    MgErr ToCStr(char* buffer, int32_t size) const;
    // At most 255 bytes; longer text is cut.
    void ToPStr(PStr buffer) const;

    // The formatted text of the engine's printf in place of the text, or
    // after it; storage that cannot hold it fails with nothing written.
    MgErr Printf(unsigned char const* format, ...);
    MgErr PrintfAppend(unsigned char const* format, ...);

protected:
    // A view of kind kSubStrTextBuf over the tail.
    explicit ZBSubString(TextBufTail* tail);

private:
    ZBSubString(unsigned char* text, int32_t length, int32_t kind);
    // The view of a handle variable after the handle changed.
    void Reload();
    // The memory that a resize may move or free, for sources that lie in it.
    void StorageBlock(void const** start, std::size_t* size) const;
    MgErr ResizeMember(int32_t n);
    MgErr ResizeTextBuf(int32_t n);

    unsigned char* m_text;
    int32_t m_length;
    int32_t m_step = 1;
    int32_t m_class;
    union {
        void* ptr;
        int32_t capacity;
    } m_storage;
};

// A view with inline room for 255 bytes that moves its text to a handle of
// its own when it grows beyond, and back when it shrinks.
class TextBuf : public ZBSubString {
public:
    TextBuf();
    ~TextBuf();
    TextBuf(TextBuf const&) = delete;
    TextBuf& operator=(TextBuf const&) = delete;

    // 1 while the text is in the handle.
    int32_t InHandle() const { return m_tail.inHandle; }

private:
    TextBufTail m_tail;
};

extern "C" {

// n > 0: *var holds a handle of exactly n + 4 bytes (created when null) with
// count n; n = 0: the handle is disposed and *var set to null.
MgErr LStrHandleSetSize(LStrHandle* var, int32_t n);
// LStrHandleSetSize, then the n bytes at p become the text.
MgErr LStrHandleSetFromBuf(LStrHandle* var, void const* p, int32_t n);
MgErr LToCStrN(LStrHandle const* var, char* buffer, int32_t size);
void LHToPStr(LStrHandle const* var, PStr buffer);

}  // extern "C"


// Index of the first keyword (a null handle is empty) that matches the text
// at *offset ignoring case, advancing *offset past it; -1 when none does.
int32_t MatchKeywordNoCase(LStrHandle const* keywords, int32_t count, ZBSubString const& text, int32_t* offset);

// Copies the literal run of a format from *offset up to the next conversion:
// "%%" and "%>" stand for '%' and '>', a '%' before any other byte ends the
// run and a final '%' is literal. *count receives the literal bytes; dest
// (when given) receives them in place of its text or, with append, after it;
// *offset receives where the scan stopped.
MgErr CopyFormatLiteral(ZBSubString const& source, int32_t* offset, int32_t* count, ZBSubString* dest, int32_t append);
