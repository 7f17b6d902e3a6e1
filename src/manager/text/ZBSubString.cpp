// Substrings over every kind of string storage.

#include "manager/text/ZBSubString.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "manager/memory/DetachedSource.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ByteCompare.h"
#include "manager/text/SharedRoutines.h"
#include "manager/text/StringLStr.h"

// Edits, compares and searches text in place, whatever storage it lies in. A view pairs a text
// pointer and length with a storage kind, and Resize uses the kind to decide how the bytes may
// grow or shrink. Assign, Replace and what is built on them first secure the source bytes against
// the block that StorageBlock reports, then resize, and then copy through the refreshed text
// pointer. A pointer taken from a view before an edit may therefore be stale after it. Comparisons
// and searches share two byte routines, and the closing functions apply views to handles, keywords
// and format strings.
static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/ZBSubString";

using Byte = unsigned char;

constexpr int32_t kPStrMax = 254;     // a Pascal-string buffer keeps a NUL after the text
constexpr int32_t kMemberMax = 255;   // a list member's length byte
constexpr int32_t kMaxLength = kZBSubStringMaxLength;

Byte* TextOf(LStrHandle h) { return h ? LStrBuf(*h) : nullptr; }
int32_t LengthOf(LStrHandle h) { return h ? LStrLen(*h) : 0; }

// A null or empty handle, or a size that is not positive, counts as an empty block.
std::size_t DataSize(UHandle h) {
    if (!h || !*h)
        return 0;
    int32_t const size = DSGetHandleSize(h);
    return size > 0 ? std::size_t(size) : 0;
}

bool IsWhite(Byte c) { return c == 10 || c == 13 || c == 9 || c == 32; }

// The ordering of the view's text against n bytes; lower-cased with noCase.
int32_t CompareBytes(Byte const* text, int32_t length, Byte const* p, int32_t n, bool noCase) {
    n = std::max(n, 0);
    // The empty cases are settled before any byte is read, because an empty side may have a null
    // pointer. Otherwise the first difference decides, then the length: "ab" against "abc" gives
    // -1.
    if (length == 0)
        return n == 0 ? 0 : -1;
    if (n == 0)
        return 1;
    int32_t const common = std::min(length, n);
    if (!noCase) {
        if (int32_t const d = BlockCmp(text, p, common))
            return d;
    } else {
        if (int32_t const d = zb::DiffBytesNoCase(text, p, std::size_t(common), ToLower))
            return d;
    }
    return length - n;
}

int32_t FindBytes(Byte const* text, int32_t length, Byte const* p, int32_t n, int32_t from, bool noCase) {
    from = std::max(from, 0);
    // A start at or past the end finds nothing, not even an empty pattern; inside the text an
    // empty pattern is found at the start position itself. ReplaceAll relies on this to finish
    // when the pattern is empty.
    if (n < 0 || from >= length)
        return -1;
    if (n == 0)
        return from;
    if (!noCase) {
        std::string_view const hay(reinterpret_cast<char const*>(text), std::size_t(length));
        std::size_t const at =
            hay.find(std::string_view(reinterpret_cast<char const*>(p), std::size_t(n)), std::size_t(from));
        return at == std::string_view::npos ? -1 : int32_t(at);
    }
    // When the pattern is longer than the text, length - n is negative and the loop does not run.
    for (int32_t i = from; i <= length - n; ++i) {
        int32_t k = 0;
        while (k < n && ToLower(text[i + k]) == ToLower(p[k]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

}  // namespace

ZBSubString::ZBSubString(unsigned char* text, int32_t length, int32_t kind)
    : m_text(text), m_length(length), m_class(kind) {
    m_storage.ptr = nullptr;
}

// The const is cast away because every kind shares one writable pointer. Resize and Replace refuse
// this kind, but Text() still hands out a writable pointer that must not be written through for
// constant text.
ZBSubString::ZBSubString(void const* text, int32_t length)
    : ZBSubString(static_cast<Byte*>(const_cast<void*>(text)), std::max(length, 0), kSubStrFixed) {}

ZBSubString::ZBSubString(char const* s) : ZBSubString(s, s ? StrLen(s) : 0) {}

ZBSubString::ZBSubString(LStrHandle h) : ZBSubString(TextOf(h), LengthOf(h), kSubStrFixed) {}

ZBSubString::ZBSubString(LStrHandle const* var) : ZBSubString(var ? *var : nullptr) {}

ZBSubString::ZBSubString(LStr const* s)
    : ZBSubString(s ? const_cast<Byte*>(LStrBuf(s)) : nullptr, LStrLen(s), kSubStrLStrPtr) {}

ZBSubString::ZBSubString(int32_t capacity, void* buffer, int32_t length)
    : ZBSubString(static_cast<Byte*>(buffer), std::max(length, 0), kSubStrCBuffer) {
    // capacity shares a union with ptr, so this kind has no storage pointer and finds its buffer
    // through m_text.
    m_storage.capacity = capacity;
}

ZBSubString::ZBSubString(int32_t capacity, char* s) : ZBSubString(capacity, s, s ? StrLen(s) : 0) {}

ZBSubString::ZBSubString(LStrHandle* var) : ZBSubString(nullptr, 0, kSubStrLStrVar) {
    m_storage.ptr = var;
    Reload();
}

ZBSubString::ZBSubString(CPStrHandle list, int32_t index) : ZBSubString(nullptr, 0, kSubStrCPStrMember) {
    m_storage.ptr = list;
    // For a null or empty list the view keeps a null text pointer, which ResizeMember later takes
    // as the sign that there is no member to resize.
    if (list && *list && !CPStrCursor(*list, DataSize(reinterpret_cast<UHandle>(list))).AtEnd()) {
        Byte* member = CPStrIndex(list, index);
        m_text = member + 1;
        m_length = member[0];
    }
}

// TextBuf passes its tail here before that member is constructed, so the address of the inline
// bytes may be taken but no field of the tail read.
ZBSubString::ZBSubString(TextBufTail* tail) : ZBSubString(tail->inlineText, 0, kSubStrTextBuf) {
    m_storage.ptr = tail;
}

ZBSubString ZBSubString::OverPStr(PStr buffer) {
    ZBSubString s(buffer + 1, buffer[0], kSubStrPStr);
    // The text starts after the length byte, while the storage pointer keeps the start of the
    // buffer for Resize, which rewrites that byte.
    s.m_storage.ptr = buffer;
    return s;
}

// Takes pointer and length afresh from the variable, since a resize may move the block, or dispose
// the handle and leave a null, which gives an empty view.
void ZBSubString::Reload() {
    LStrHandle const* var = static_cast<LStrHandle*>(m_storage.ptr);
    LStrHandle const h = var ? *var : nullptr;
    m_text = TextOf(h);
    m_length = LengthOf(h);
}

// Reports the whole block rather than just the text, since a source anywhere in it can be moved or
// overwritten. Kinds without a case of their own report the text itself.
void ZBSubString::StorageBlock(void const** start, std::size_t* size) const {
    *start = m_text;
    *size = std::size_t(m_length);
    switch (m_class) {
    case kSubStrPStr:
        *start = m_storage.ptr;
        *size = 256;
        break;
    case kSubStrCBuffer:
        *size = std::size_t(std::max(m_storage.capacity, m_length));
        break;
    case kSubStrLStrVar: {
        LStrHandle const* var = static_cast<LStrHandle*>(m_storage.ptr);
        UHandle const h = var ? reinterpret_cast<UHandle>(*var) : nullptr;
        *start = h ? *h : nullptr;
        *size = DataSize(h);
        break;
    }
    case kSubStrCPStrMember: {
        UHandle const h = static_cast<UHandle>(m_storage.ptr);
        *start = h ? *h : nullptr;
        *size = DataSize(h);
        break;
    }
    case kSubStrTextBuf: {
        TextBufTail const* tail = static_cast<TextBufTail*>(m_storage.ptr);
        UHandle const h = reinterpret_cast<UHandle>(tail->handle);
        *start = tail->inHandle ? static_cast<void const*>(*h) : tail->inlineText;
        *size = tail->inHandle ? DataSize(h) : sizeof tail->inlineText;
        break;
    }
    default:
        break;
    }
}

// Bytes gained by growing are not initialized; the caller has to fill them. The checks for the
// fixed-size kinds come before any write, so a refusal leaves text and view as they were.
MgErr ZBSubString::Resize(int32_t n) {
    if (n < 0)
        return mgArgErr;
    switch (m_class) {
    case 1:
    case 2:
    case 3:
    case kSubStrLStrPtr:
        return mgArgErr;
    case kSubStrPStr: {
        if (n > kPStrMax)
            return mgArgErr;
        Byte* p = static_cast<Byte*>(m_storage.ptr);
        p[0] = Byte(n);
        // With the limit of 254 this NUL lands at index 255 at the furthest, the last byte of the
        // buffer.
        p[1 + n] = 0;
        m_text = p + 1;
        m_length = n;
        return mgNoErr;
    }
    case kSubStrCBuffer:
        // One byte is kept for the NUL, so a capacity of 16 holds at most 15 bytes of text.
        if (!m_text || n > m_storage.capacity - 1)
            return mgArgErr;
        m_text[n] = 0;
        m_length = n;
        return mgNoErr;
    case kSubStrLStrVar: {
        MgErr const err = LStrHandleSetSize(static_cast<LStrHandle*>(m_storage.ptr), n);
        // Runs after a failure too, so that the view agrees with whatever the variable now holds.
        Reload();
        return err;
    }
    case kSubStrCPStrMember:
        return ResizeMember(n);
    case kSubStrTextBuf:
        return ResizeTextBuf(n);
    default:
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
            << "ZBSubString::Resize: Unknown m_class (" << m_class << ")";
        return mgNoErr;
    }
}

MgErr ZBSubString::ResizeMember(int32_t n) {
    if (n > kMemberMax)
        return mgArgErr;
    if (!m_text)
        return mgArgErr;
    DSHandle list = static_cast<DSHandle>(m_storage.ptr);
    Byte* cursor = m_text;
    // The old length tells how many bytes at the cursor give way to n new ones. The cursor goes in
    // by address because the list may move, and the text pointer is taken from it afterwards.
    // Other views into the same list must be made anew.
    if (MgErr const err = HandleReplaceBytes(&list, &cursor, uint32_t(m_length), uint32_t(n)))
        return err;
    m_text = cursor;
    // The member's length byte sits just before its text and must follow the new size, or a walk
    // through the list would lose its place.
    m_text[-1] = Byte(n);
    m_length = n;
    return mgNoErr;
}

MgErr ZBSubString::ResizeTextBuf(int32_t n) {
    TextBufTail* tail = static_cast<TextBufTail*>(m_storage.ptr);
    // 255 bytes stay inline and 256 go to the handle. On the way back the handle holds more than
    // 255 bytes, so copying n of them stays in bounds; the copy has to come before the handle is
    // disposed.
    if (n <= TextBufTail::kInlineSize) {
        if (tail->inHandle) {
            std::memcpy(tail->inlineText, LStrBuf(*tail->handle), std::size_t(n));
            DSDisposeHandle(reinterpret_cast<UHandle>(tail->handle));
            tail->handle = nullptr;
            tail->inHandle = 0;
        }
        m_text = tail->inlineText;
        m_length = n;
        return mgNoErr;
    }
    if (MgErr const err = LStrHandleSetSize(&tail->handle, n))
        return err;
    if (!tail->inHandle) {
        // m_length is still the old length here, so just the existing text is copied. Growing from
        // 250 to 300 copies 250 bytes and leaves 50 for the caller to fill.
        std::memcpy(LStrBuf(*tail->handle), tail->inlineText, std::size_t(m_length));
        tail->inHandle = 1;
    }
    m_text = LStrBuf(*tail->handle);
    m_length = LStrLen(*tail->handle);
    return mgNoErr;
}

MgErr ZBSubString::Assign(void const* p, int32_t n) {
    if (n < 0 || (!p && n > 0))
        return mgArgErr;
    void const* start;
    std::size_t size;
    StorageBlock(&start, &size);
    // The source may be part of this very text, so it is secured before Resize can move or free
    // the block.
    DetachedSource source(p, std::size_t(n), start, size);
    if (!source.Ok())
        return mFullErr;
    if (MgErr const err = Resize(n))
        return err;
    // After a resize to 0 the text pointer may be null, as it is for a handle variable.
    if (n > 0)
        std::memmove(m_text, source.Bytes(), std::size_t(n));
    return mgNoErr;
}

MgErr ZBSubString::Assign(char const* s) { return Assign(s, s ? StrLen(s) : 0); }
MgErr ZBSubString::Assign(ConstPStr p) { return p ? Assign(p + 1, p[0]) : Assign(nullptr, 0); }
MgErr ZBSubString::Assign(LStr const* s) { return Assign(s ? LStrBuf(s) : nullptr, LStrLen(s)); }
MgErr ZBSubString::Assign(LStrHandle h) { return Assign(TextOf(h), LengthOf(h)); }
MgErr ZBSubString::Assign(LStrHandle const* var) { return Assign(var ? *var : nullptr); }
MgErr ZBSubString::Assign(ZBSubString const& s) { return Assign(s.m_text, s.m_length); }

int32_t ZBSubString::Compare(void const* p, int32_t n) const {
    return CompareBytes(m_text, m_length, static_cast<Byte const*>(p), n, false);
}
int32_t ZBSubString::Compare(char const* s) const { return Compare(s, s ? StrLen(s) : 0); }
int32_t ZBSubString::Compare(ZBSubString const& s) const { return Compare(s.m_text, s.m_length); }

int32_t ZBSubString::CompareNoCase(void const* p, int32_t n) const {
    return CompareBytes(m_text, m_length, static_cast<Byte const*>(p), n, true);
}
int32_t ZBSubString::CompareNoCase(char const* s) const { return CompareNoCase(s, s ? StrLen(s) : 0); }
int32_t ZBSubString::CompareNoCase(ZBSubString const& s) const { return CompareNoCase(s.m_text, s.m_length); }

// Moves the view alone: the bytes and any length kept in the storage stay as they are. A later
// Resize of a Pascal string, handle variable or text buffer sets the text pointer back to the
// start of the storage.
void ZBSubString::Trim() {
    while (m_length > 0 && IsWhite(m_text[0])) {
        ++m_text;
        --m_length;
    }
    while (m_length > 0 && IsWhite(m_text[m_length - 1]))
        --m_length;
}

MgErr ZBSubString::Replace(void const* p, int32_t n, int32_t at, int32_t oldLength) {
    // Any position outside the text means the end, so -1 appends. Since nothing follows the end,
    // such a position combined with a nonzero oldLength fails the next check.
    if (at < 0 || at > m_length)
        at = m_length;
    if (n < 0 || oldLength < 0 || oldLength > m_length || at + oldLength > m_length) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "BadParams";
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Bad Params:at:" << at << "\tdstLen:" << oldLength
                                                        << "\tSize:" << m_length << " \n";
        return mgArgErr;
    }
    switch (m_class) {
    case kSubStrFixed:
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Can't Change Fixed Strings!";
        return mgArgErr;
    case 2:
    case 3:
    case kSubStrLStrPtr:
        return mgArgErr;
    default:
        break;
    }
    // Computed in 64 bits because the sum of two large lengths can exceed int32.
    int64_t const newLength = int64_t(m_length) + n - oldLength;
    if (newLength > kMaxLength)
        return mFullErr;
    void const* start;
    std::size_t size;
    StorageBlock(&start, &size);
    // A null p with n > 0 is allowed: the gap is opened and the caller fills it.
    DetachedSource source(p, p ? std::size_t(n) : 0, start, size);
    if (!source.Ok())
        return mFullErr;
    // The bytes after the replaced part. For "abcdef" with at = 1, oldLength = 2 and n = 4, the
    // tail is "def", which moves from 3 to 5 as the text grows to 8.
    int32_t const tail = m_length - at - oldLength;
    MgErr err = mgNoErr;
    if (n > oldLength) {
        // Growing resizes first, because the tail has no room to move into until then; m_text is
        // read again afterwards, as the block may have moved.
        if ((err = Resize(int32_t(newLength))) != mgNoErr)
            return err;
        std::memmove(m_text + at + n, m_text + at + oldLength, std::size_t(tail));
    } else if (n < oldLength) {
        if (tail > 0) {
            if (!m_text) {
                DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "This shouldn't happen";
                return mgArgErr;
            }
            // Shrinking moves the tail first, because the resize below would cut it off.
            std::memmove(m_text + at + n, m_text + at + oldLength, std::size_t(tail));
        }
        err = Resize(int32_t(newLength));
    }
    if (p && n > 0 && err == mgNoErr)
        std::memcpy(m_text + at, source.Bytes(), std::size_t(n));
    return err;
}

MgErr ZBSubString::Replace(char const* s, int32_t at, int32_t oldLength) {
    return Replace(s, s ? StrLen(s) : 0, at, oldLength);
}

// The longest value, -2147483648, takes 11 characters. to_chars adds no NUL, so the length comes
// from the end pointer.
MgErr ZBSubString::AppendDecimal(int32_t v) {
    char digits[16];
    auto const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return Append(digits, int32_t(end - digits));
}

MgErr ZBSubString::Replace(ZBSubString const& s, int32_t at, int32_t oldLength) {
    return Replace(s.m_text, s.m_length, at, oldLength);
}

MgErr ZBSubString::ReplaceAll(ZBSubString const& find, ZBSubString const& replacement, int32_t* count) {
    if (count)
        *count = 0;
    // Both may be views into this text, which the replacements move.
    void const* start;
    std::size_t size;
    StorageBlock(&start, &size);
    // Each replacement moves the text, so both operands are secured once, before the first edit,
    // and the loop works from these bytes.
    DetachedSource const what(find.m_text, std::size_t(find.m_length), start, size);
    DetachedSource const with(replacement.m_text, std::size_t(replacement.m_length), start, size);
    if (!what.Ok() || !with.Ok())
        return mFullErr;
    MgErr err = mgNoErr;
    int32_t pos = Find(what.Bytes(), find.m_length, 0);
    while (pos != -1 && err == mgNoErr) {
        if (count)
            ++*count;
        err = Replace(with.Bytes(), replacement.m_length, pos, find.m_length);
        // The earliest start from which a match reaches past the replacement just made. A match
        // wholly inside the replacement is thus not found again, which keeps the loop finite, but
        // one that joins it to the following bytes is: replacing "aa" by "a" turns "aaaa" into "a"
        // with a count of 3. The start may lie before pos, hence the floor of 0. An empty pattern
        // steps over one byte each time, so inserting "-" into "abc" gives "-a-b-c".
        int64_t const next = int64_t(pos) + replacement.m_length - find.m_length + 1;
        pos = Find(what.Bytes(), find.m_length, int32_t(std::max<int64_t>(next, 0)));
    }
    return err;
}

int32_t ZBSubString::Find(void const* p, int32_t n, int32_t from) const {
    return FindBytes(m_text, m_length, static_cast<Byte const*>(p), n, from, false);
}
int32_t ZBSubString::Find(char const* s, int32_t from) const { return Find(s, s ? StrLen(s) : 0, from); }
int32_t ZBSubString::Find(ZBSubString const& s, int32_t from) const { return Find(s.m_text, s.m_length, from); }

int32_t ZBSubString::FindNoCase(void const* p, int32_t n, int32_t from) const {
    return FindBytes(m_text, m_length, static_cast<Byte const*>(p), n, from, true);
}
int32_t ZBSubString::FindNoCase(char const* s, int32_t from) const { return FindNoCase(s, s ? StrLen(s) : 0, from); }
int32_t ZBSubString::FindNoCase(ZBSubString const& s, int32_t from) const {
    return FindNoCase(s.m_text, s.m_length, from);
}

int32_t ZBSubString::FindAnyOf(void const* set, int32_t n, int32_t from) const {
    // One table lookup per text byte replaces a search through the set. The bytes index it as
    // unsigned values, so those above 127 are valid too.
    bool in[256] = {};
    for (int32_t i = 0; i < n; ++i)
        in[static_cast<Byte const*>(set)[i]] = true;
    for (int32_t i = std::max(from, 0); i < m_length; ++i)
        if (in[m_text[i]])
            return i;
    return -1;
}

int32_t ZBSubString::FindAnyOf(char const* set, int32_t from) const {
    return FindAnyOf(set, set ? StrLen(set) : 0, from);
}

MgErr ZBSubString::ToCStr(char* buffer, int32_t size) const {
    if (size <= 0 || !buffer) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad Arg";
        return mgArgErr;
    }
    // Text that does not fit is cut without an error; a size of 1 yields just the NUL.
    int32_t const n = std::min(size - 1, m_length);
    if (n > 0)
        std::memmove(buffer, m_text, std::size_t(n));
    buffer[n] = 0;
    return mgNoErr;
}

void ZBSubString::ToPStr(PStr buffer) const {
    int32_t const n = std::min(m_length, 255);
    if (n > 0)
        std::memmove(buffer + 1, m_text, std::size_t(n));
    // Written after the move, because the text may itself begin at buffer[0]. No NUL is added, and
    // up to 255 bytes are stored, one more than Resize allows for a Pascal string.
    buffer[0] = Byte(n);
}

// The base constructor receives just the address of the tail, whose fields are set here, after it
// has run.
TextBuf::TextBuf() : ZBSubString(&m_tail) {
    m_tail.inHandle = 0;
    m_tail.handle = nullptr;
    m_tail.inlineText[0] = 0;
}

TextBuf::~TextBuf() {
    // ResizeTextBuf clears the handle when the text returns inline, so it is not disposed twice.
    if (m_tail.handle)
        DSDisposeHandle(reinterpret_cast<UHandle>(m_tail.handle));
}

extern "C" {

MgErr LStrHandleSetSize(LStrHandle* var, int32_t n) {
    if (!var || n < 0)
        return mgArgErr;
    // Keeps n plus the four bytes of the count within int32.
    if (n > kMaxLength)
        return mFullErr;
    DSHandle* handleVar = reinterpret_cast<DSHandle*>(var);
    if (n == 0)
        return HandleVarSetSize(handleVar, 0);
    // The handle holds the count as well as the text: 5 bytes of text need 9. The count is stored
    // after the size change succeeds, so it does not claim bytes that are not there.
    if (MgErr const err = HandleVarSetSize(handleVar, uint32_t(n) + sizeof(int32_t)))
        return err;
    (**var)->cnt = n;
    return mgNoErr;
}

MgErr LStrHandleSetFromBuf(LStrHandle* var, void const* p, int32_t n) {
    if (!var || n < 0 || (!p && n > 0))
        return mgArgErr;
    // p may point into the handle about to be resized.
    DetachedSource source(p, std::size_t(n), reinterpret_cast<UHandle>(*var));
    if (!source.Ok())
        return mFullErr;
    MgErr const err = LStrHandleSetSize(var, n);
    if (err == mgNoErr && *var && n > 0)
        std::memcpy(LStrBuf(**var), source.Bytes(), std::size_t(n));
    return err;
}

MgErr LToCStrN(LStrHandle const* var, char* buffer, int32_t size) { return ZBSubString(var).ToCStr(buffer, size); }

void LHToPStr(LStrHandle const* var, PStr buffer) { ZBSubString(var).ToPStr(buffer); }

}  // extern "C"

// Keywords are tried in order and the first match wins, even if a later one is longer: for
// "Monday", "mon" listed before "monday" matches and moves the offset to 3. An empty keyword
// matches anywhere without moving it. Without a match the offset is left alone.
int32_t MatchKeywordNoCase(LStrHandle const* keywords, int32_t count, ZBSubString const& text, int32_t* offset) {
    if (!keywords || count <= 0)
        return -1;
    int32_t const start = offset ? std::clamp(*offset, 0, text.Length()) : 0;
    Byte const* window = text.Text() ? text.Text() + start : nullptr;
    int32_t const left = text.Length() - start;
    for (int32_t i = 0; i < count; ++i) {
        ZBSubString const keyword(keywords[i]);
        // A keyword longer than the remaining text is compared with what is left, and the length
        // difference then makes it unequal.
        int32_t const n = std::min(keyword.Length(), left);
        if (keyword.CompareNoCase(window, n) == 0) {
            if (offset)
                *offset = start + n;
            return i;
        }
    }
    return -1;
}

MgErr CopyFormatLiteral(ZBSubString const& source, int32_t* offset, int32_t* count, ZBSubString* dest,
                        int32_t append) {
    Byte const* const text = source.Text();
    int32_t const length = source.Length();
    int32_t const start = offset ? std::clamp(*offset, 0, length) : 0;
    // Walks the run, handing each literal byte to emit; returns where it stopped.
    auto const scan = [&](auto emit) {
        int32_t i = start;
        while (i < length) {
            // A '%' as the last byte fails this test and is emitted as a literal. For "50%% of %d"
            // the scan stops at offset 8 with 7 literal bytes, because "%%" counts once.
            if (text[i] == '%' && i + 1 < length) {
                if (text[i + 1] != '%' && text[i + 1] != '>')
                    break;
                ++i;
            }
            emit(text[i]);
            ++i;
        }
        return i;
    };
    int32_t literals = 0;
    // The first pass just counts, so that dest is resized once to its final size. The second pass
    // reads the source after that resize, so the source must not lie in dest's storage.
    int32_t const stop = scan([&](Byte) { ++literals; });
    if (count)
        *count = literals;
    MgErr err = mgNoErr;
    if (dest) {
        int32_t const base = append ? dest->Length() : 0;
        err = dest->Resize(base + literals);
        if (err == mgNoErr) {
            // Taken after the resize, which may have moved the text.
            Byte* out = dest->Text() + base;
            scan([&](Byte c) { *out++ = c; });
        }
    }
    // The offset moves on even when dest could not be resized; the error is reported through the
    // result.
    if (offset)
        *offset = stop;
    return err;
}
