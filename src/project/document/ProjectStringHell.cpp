/*
 * Keeps text in an owned, zero-terminated buffer and converts it to and from Pascal,
 * counted-handle and wide forms, with UTF-8 as the narrow side of wide text. The setters end in
 * Take, which copies the bytes. The Pascal and handle getters build a fresh copy and store it in
 * the object, so a pointer from one lasts until the same getter succeeds again or the object dies.
 * The path class builds its path from the text on demand.
 */
#include "project/document/ProjectStringHell.h"

#include <cstring>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "manager/text/ZbString.h"
#include "platform/VRQOsDep.h"

static const char _rcsid_[] = "";

namespace {

// Lets the setters that return MgErr report exhausted memory as mFullErr. Other exceptions pass
// through, and setters that return void let bad_alloc through as well.
template <class F>
MgErr NoThrow(F&& f) {
    try {
        f();
        return mgNoErr;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

}  // namespace

void CProjectStringHell::HandleFree::operator()(LStr** h) const {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

void CProjectStringHell::CellFree::operator()(LStrHandle* cell) const {
    // The cell and the handle in it are separate allocations. The handle is null when a conversion
    // failed before filling it.
    if (*cell)
        DSDisposeHandle(reinterpret_cast<UHandle>(*cell));
    delete cell;
}

// Copies the text alone; the stored Pascal and handle forms stay with other, as each object frees
// its own.
CProjectStringHell::CProjectStringHell(CProjectStringHell const& other) {
    SetCString(other.GetCString());
}
CProjectStringHell::CProjectStringHell(char const* text) {
    SetCString(text);
}
CProjectStringHell::CProjectStringHell(unsigned char const* text, int pascal) {
    if (pascal)
        SetPString(text);
    else
        SetCString(reinterpret_cast<char const*>(text));
}
CProjectStringHell::CProjectStringHell(LStr** handle) {
    SetLStrHandle(handle);
}
CProjectStringHell::CProjectStringHell(LStr* text) {
    SetLStr(text);
}
CProjectStringHell::CProjectStringHell(char16_t const* text) {
    SetWString(text);
}
CProjectStringHell::CProjectStringHell(ql::vrq::NarrowString const& text) {
    SetNarrowString(text);
}
CProjectStringHell::CProjectStringHell(ql::vrq::WideString const& text) {
    SetWideString(text);
}
CProjectStringHell::CProjectStringHell(RsrcFile_t* file, int32_t list, int32_t index) {
    // Room for the length byte and the 255 characters a Pascal string can hold. If the read fails,
    // the object stays without text.
    unsigned char text[256] = {};
    if (file && RGetIndString(file, text, list, index) == mgNoErr)
        SetPString(text);
}
CProjectStringHell::~CProjectStringHell() = default;

CProjectStringHell& CProjectStringHell::operator=(CProjectStringHell const& other) {
    if (this != &other)
        SetCString(other.GetCString());
    return *this;
}

void CProjectStringHell::Take(char const* bytes, std::size_t length) {
    // The new buffer is complete before the old one is replaced, so bytes may point into the
    // current text, and a failed allocation leaves that text as it was.
    std::unique_ptr<char[]> copy(new char[length + 1]);
    if (length)
        std::memcpy(copy.get(), bytes, length);
    copy[length] = 0;
    m_text = std::move(copy);
}

void CProjectStringHell::SetCString(char const* text, int32_t length) {
    // Null leaves the current text in place; it does not clear it.
    if (!text)
        return;
    std::size_t n = std::strlen(text);
    // The length is an upper limit and a negative one means no limit: "abcdef" with 3 gives "abc",
    // with 10 all six characters.
    if (length >= 0 && static_cast<std::size_t>(length) < n)
        n = static_cast<std::size_t>(length);
    Take(text, n);
}

void CProjectStringHell::SetPString(unsigned char const* text) {
    // The first byte is the length, so the characters start at offset 1 and need no terminator.
    if (text)
        Take(reinterpret_cast<char const*>(text + 1), text[0]);
}

MgErr CProjectStringHell::SetLStr(LStr const* text) {
    if (!text)
        return mgNoErr;
    return NoThrow([&] {
        // A negative count is treated as 0, which gives empty text.
        Take(reinterpret_cast<char const*>(text->str), text->cnt > 0 ? static_cast<std::size_t>(text->cnt) : 0);
    });
}

MgErr CProjectStringHell::SetLStrHandle(LStr** handle) {
    return handle ? SetLStr(*handle) : mgNoErr;
}

MgErr CProjectStringHell::SetWString(char16_t const* text) {
    if (!text)
        return mgNoErr;
    return SetWideString(ql::vrq::WideString(text));
}

MgErr CProjectStringHell::SetNarrowString(ql::vrq::NarrowString const& text) {
    return NoThrow([&] { Take(text.c_str(), text.size()); });
}

MgErr CProjectStringHell::SetWideString(ql::vrq::WideString const& text) {
    return SetNarrowString(ql::vrq::WideToUtf8(text));
}

MgErr CProjectStringHell::SetFromLStrHandleRef(LStrHandle const& var) {
    // A null handle stands for an empty string here and clears the text, whereas SetLStr ignores
    // null.
    if (!var || !*var)
        return NoThrow([&] { Take("", 0); });
    return SetLStr(*var);
}

MgErr CProjectStringHell::Append(char const* text) {
    if (!text)
        return mgNoErr;
    return NoThrow([&] {
        // Joined in a separate string, so text may be this object's own buffer.
        std::string joined = m_text ? m_text.get() : "";
        joined += text;
        Take(joined.data(), joined.size());
    });
}

int32_t CProjectStringHell::Length() const {
    // Counts up to the first zero byte, so anything after an embedded zero is left out of the
    // handle forms too.
    return m_text ? static_cast<int32_t>(std::strlen(m_text.get())) : 0;
}

unsigned char* CProjectStringHell::GetPString() {
    if (!m_text)
        return nullptr;
    std::unique_ptr<unsigned char[]> copy(new unsigned char[256]);
    CToPStr(m_text.get(), copy.get());
    m_pascal = std::move(copy);
    return m_pascal.get();
}

LStr** CProjectStringHell::GetLStrHandle() {
    int32_t const n = Length();
    // The 4 extra bytes hold the count in front of the characters: "abc" takes 7 bytes, with no
    // terminator.
    auto h = reinterpret_cast<LStr**>(DSNewHandle(static_cast<uint32_t>(n) + 4));
    if (!h)
        return nullptr;
    (*h)->cnt = n;
    if (n)
        std::memcpy((*h)->str, m_text.get(), static_cast<std::size_t>(n));
    // Frees the handle from the previous call. The object owns the new one, so callers must not
    // dispose of it.
    m_handle.reset(h);
    return h;
}

LStr* CProjectStringHell::GetLStr() {
    LStr** h = GetLStrHandle();
    // Points into the block owned by m_handle and is valid as long as that handle is.
    return h ? *h : nullptr;
}

LStrHandle* CProjectStringHell::GetLStrHandlePtr() {
    if (!m_text)
        return nullptr;
    // Owned from the start, so the early return below frees the cell and whatever handle it holds.
    std::unique_ptr<LStrHandle, CellFree> cell(new LStrHandle(nullptr));
    if (LStrHandleSetFromBuf(cell.get(), m_text.get(), Length()) != mgNoErr)
        return nullptr;
    m_cell = std::move(cell);
    return m_cell.get();
}

MgErr CProjectStringHell::ToLStrHandle(LStr*** out) const {
    if (!out)
        return mgArgErr;
    return LStrFromPtr(out, Length(), m_text.get());
}

char16_t* CProjectStringHell::NewSystemString() const {
    // An object without text gives null, while empty text gives an allocated empty string.
    if (!m_text)
        return nullptr;
    ql::vrq::WideString const wide = GetWideString();
    return ql::vrq::osdep::SystemAllocString(wide.c_str(), wide.size());
}

ql::vrq::NarrowString CProjectStringHell::GetNarrowString() const {
    return ql::vrq::NarrowString(m_text ? m_text.get() : "");
}

ql::vrq::WideString CProjectStringHell::GetWideString() const {
    return ql::vrq::Utf8ToWide(GetNarrowString());
}

CProjectPathHell::~CProjectPathHell() {
    if (m_path)
        FDisposePath(m_path);
}

void CProjectPathHell::EnsurePath() {
    // Converts once; a path that is already there is kept, even if the text has changed since.
    if (!m_path && m_text.GetCString())
        FTextToPath(m_text.GetCString(), m_text.Length(), &m_path);
}

void CProjectPathHell::SetPath(Path_t** path) {
    if (m_path)
        FDisposePath(m_path);
    // Holds the caller's pointer until FPathToPath replaces it with the object's own copy. If that
    // fails, the member is set to null so that the destructor does not dispose of the caller's
    // path. Since the old path goes first, path must not be the one already held here.
    m_path = path;
    if (m_path && FPathToPath(&m_path) != mgNoErr)
        m_path = nullptr;
}

ql::vrq::WideString CProjectPathHell::GetFileSystemText() {
    EnsurePath();
    LStrHandle text = nullptr;
    if (!m_path || FPathToFileSystemDSString(m_path, &text) != mgNoErr || !text)
        return {};
    // The holder copies the bytes, so the handle can be disposed of before the conversion to wide
    // text.
    CProjectStringHell holder(text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return holder.GetWideString();
}

int32_t PathToProjectString(Path_t** path, CProjectStringHell* text, unsigned char* name) {
    // Cleared before any check, so name is an empty Pascal string on each return of 0; text is
    // left untouched then.
    if (name)
        name[0] = 0;
    if (!FIsAPath(path) || FIsEmptyPath(path))
        return 0;
    UHandle c = PathToCString(path);
    if (!c) {
        DebugStream("project/ProjectStringHell", __LINE__, _rcsid_, kDWarn) << "PathToCString failed.";
        return 0;
    }
    if (text)
        text->SetCString(reinterpret_cast<char const*>(*c));
    // Must come after SetCString, which reads the characters out of this handle.
    DSDisposeHandle(c);
    if (name)
        FNamePtr(path, name);
    return 1;
}
