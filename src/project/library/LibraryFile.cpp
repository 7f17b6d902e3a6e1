/*
 * Turns a library file into an open project document and its root item. ReadLibraryFile locates
 * the file, reads it whole and passes the bytes to ParseLibraryText, which splits off an optional
 * signature trailer, computes the digest of the rest and compares the two. Only then is the text
 * parsed, because the lock property and the containing library's name have to be read from the
 * root. The document and root are handed over after every check has passed.
 */
#include "project/library/LibraryFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/locate/XMLFileLocator.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/AsciiCase.h"
#include "manager/text/StringLStr.h"
#include "project/document/ProjectDocument.h"
#include "project/library/ProjectItem.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkNameSegments.h"

namespace {

// A 32-bit word, since no file above INT32_MAX bytes is read whatever the
// limit (and the PowerPC build has no lock-free 64-bit atomics).
std::atomic<uint32_t> gSizeLimit{kDefaultLibraryFileSizeLimit};

// A trailer starts with these six bytes, followed directly by 32 hex digits, two for each of the
// 16 bytes of an MD5 digest.
constexpr unsigned char kTrailerHead[] = {'<', '?', 's', 'i', 'g', ' '};
constexpr std::size_t kDigitCount = 32;

bool IsLineEnd(unsigned char c) {
    return c == 13 || c == 10;
}

// Owns one reference and releases it on every early return. Take passes it to the caller and
// leaves nothing to release.
template <class T>
struct Ref {
    ~Ref() {
        if (p)
            p->Release();
    }
    T* Take() {
        T* const out = p;
        p = nullptr;
        return out;
    }
    T* p = nullptr;
};

struct VariantSlot {
    ~VariantSlot() { ZbVariantDestroy(v); }
    ZbVariant* v = nullptr;
};

struct StringHandle {
    ~StringHandle() {
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    LStrHandle h = nullptr;
};

// The root's property as a string; *present 0 when there is none.
MgErr ReadStringProperty(IzbProjectDataItem* root, char const* key, ZBContext* context, StringHandle* out,
                         int* present) {
    Ref<IzbProjectPropertyBag> bag;
    MgErr err = GetPropBagHelper(root, &bag.p);
    if (err)
        return err;
    CProjectStringHell name(key);
    VariantSlot value;
    int found = 0;
    err = GetPropertyBagItem(context, bag.p, name, &value.v, &found, present);
    // A missing property is no error: the status is mgNoErr and the handle stays null, so callers
    // have to test present before using the string.
    if (err || !*present)
        return err;
    return GetZbVariantData(value.v, &out->h, DataBuiltInTD(kBuiltInString));
}

MgErr StdGetEOF(File fd, int64_t* size) {
    return FGetEOF64(fd, size);
}

}  // namespace

uint64_t LibraryFileSizeLimit() {
    return gSizeLimit.load();
}

// The limit is clamped before it is narrowed, so a large value cannot wrap to a small one:
// 3000000000 is stored as 2147483647.
void SetLibraryFileSizeLimit(uint64_t bytes) {
    gSizeLimit.store(static_cast<uint32_t>(std::min<uint64_t>(bytes, INT32_MAX)));
}

LibraryFileOps const& DefaultLibraryFileOps() {
    static LibraryFileOps const ops{StdGetEOF, FMRead};
    return ops;
}

MgErr ReadEntireFile(File fd, unsigned char** data, std::size_t* size) {
    return ReadEntireFile(DefaultLibraryFileOps(), fd, data, size);
}

// The outputs are written only on success, and the block then belongs to the caller. The file
// operations are passed in, so the same checks apply to whatever does the reading.
MgErr ReadEntireFile(LibraryFileOps const& ops, File fd, unsigned char** data, std::size_t* size) {
    if (!data || !size)
        return mgArgErr;
    int64_t eof = 0;
    MgErr err = ops.getEOF(fd, &eof);
    if (err)
        return err;
    // The block and the parser's length are 32-bit.
    if (eof < 0 || static_cast<uint64_t>(eof) > LibraryFileSizeLimit() || eof > INT32_MAX)
        return kLibraryShortReadErr;
    // An empty file still gets a block of one byte, so success always gives a non-null pointer,
    // with size 0.
    ZBPtrBlock block(DSNewPtr(static_cast<uint32_t>(eof ? eof : 1)));
    if (!block)
        return mFullErr;
    int32_t actual = 0;
    if (eof) {
        err = ops.read(fd, static_cast<int32_t>(eof), &actual, block.get());
        if (err)
            return err;
        // The read may report no error and still deliver fewer bytes than the file's size; a
        // partial text must not reach the parser.
        if (actual != eof)
            return kLibraryShortReadErr;
    }
    *data = block.release();
    *size = static_cast<std::size_t>(eof);
    return mgNoErr;
}

// A caller's locator is used as it is; without one, a temporary locator is made that lives until
// the return.
MgErr ReadLibraryFile(LinkIdentity& id, LoadState* ls, XMLFileLocator* locator, IzbProjectData** document,
                      IzbProjectDataItem** root, MD5Digest* digest) {
    std::unique_ptr<XMLFileLocator> own;
    if (!locator) {
        own = std::make_unique<XMLFileLocator>(id, kLinkObjLibrary, ls);
        locator = own.get();
    }
    if (locator->LocateFile())
        return fnfErr;
    // From here on the identity is the one located, since the parsing takes its path, context and
    // simple name from id.
    id = locator->Identity();
    File const fd = locator->GetFile();
    if (!fd)
        return fnfErr;
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    MgErr err = ReadEntireFile(fd, &bytes, &size);
    // Closed before the error is looked at, so a failed read does not leave the file open.
    FMClose(fd);
    if (err)
        return err;
    ZBPtrBlock const text(bytes);
    return ParseLibraryText(id, text.get(), size, document, root, digest);
}

MgErr ParseLibraryText(LinkIdentity& id, unsigned char const* text, std::size_t size, IzbProjectData** document,
                       IzbProjectDataItem** root, MD5Digest* digest) {
    if (!document || !root || !digest || (!text && size))
        return mgArgErr;
    *document = nullptr;
    *root = nullptr;
    // Line ends after the last character are dropped so that a trailer, if present, ends exactly
    // at n. The digest skips line ends anyway, so this does not alter it.
    std::size_t n = size;
    while (n > 0 && IsLineEnd(text[n - 1]))
        --n;
    MD5Digest trailer;
    bool hasTrailer = false;
    // The size test comes first: it keeps the unsigned subtraction from wrapping, and being strict
    // it requires some text before the trailer.
    if (n > kLibraryTrailerSize && std::memcmp(text + n - kLibraryTrailerSize, kTrailerHead, sizeof kTrailerHead) == 0 &&
        text[n - 1] == '>') {
        // Shortening n keeps the trailer out of both the digest and the parser's input. A trailer
        // with a bad digit fails the whole call instead of being taken as text.
        n -= kLibraryTrailerSize;
        MgErr const err = ParseSignatureDigest(&trailer, text + n + sizeof kTrailerHead, kDigitCount);
        if (err)
            return err;
        hasTrailer = true;
    }
    MgErr err = ComputeLibraryDigest(digest, text, n);
    if (err)
        return err;
    // The caller's digest already holds the computed value here, also when the comparison fails. A
    // text without a trailer skips the comparison and is left to the policy check below.
    if (hasTrailer && trailer != *digest)
        return kLibrarySignatureErr;
    if (n > INT32_MAX)
        return kLibraryShortReadErr;
    Ref<IzbProjectData> doc;
    err = OpenProjectFromBuffer(&doc.p, id.IsEmpty() ? nullptr : id.GetPath(), reinterpret_cast<char const*>(text),
                                n);
    if (err)
        return err;
    Ref<IzbProjectDataItem> top;
    if (doc.p->GetRoot(&top.p) < 0 || !top.p)
        return kLibraryDataErr;
    // The policy needs the parsed root, so it can run only now. The identity is renamed last, and
    // an error from either step releases the document and root through their holders.
    err = CheckLibrarySignaturePolicy(top.p, hasTrailer, id.IsEmpty() ? nullptr : id.GetContext());
    if (!err)
        err = ApplyContainingLibName(id, top.p);
    if (err)
        return err;
    *document = doc.Take();
    *root = top.Take();
    return mgNoErr;
}

// Digits are taken in pairs, high half first: "3f" gives 3 << 4 | 15 = 63. The digest is set only
// after all 32 have been accepted, so a bad digit leaves it unchanged.
MgErr ParseSignatureDigest(MD5Digest* digest, unsigned char const* digits, std::size_t count) {
    if (!digest || !digits || count != kDigitCount)
        return kLibrarySignatureErr;
    unsigned char bytes[MD5Digest::kSize];
    for (int i = 0; i < MD5Digest::kSize; ++i) {
        int const hi = zb::HexDigitValue(static_cast<char>(digits[2 * i]));
        int const lo = zb::HexDigitValue(static_cast<char>(digits[2 * i + 1]));
        if (hi < 0 || lo < 0)
            return kLibrarySignatureErr;
        bytes[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    digest->Set(bytes);
    return mgNoErr;
}

// Carriage returns and line feeds do not count, so a change of line-end style keeps the digest:
// "ab", CR, LF, "cd" and "ab", LF, "cd" both hash as "abcd".
MgErr ComputeLibraryDigest(MD5Digest* digest, unsigned char const* text, std::size_t size) {
    if (!digest || (!text && size))
        return mgArgErr;
    // Runs between line ends go straight into the digest: no copy is needed.
    MD5Context context;
    MD5Init(&context);
    std::size_t i = 0;
    while (i < size) {
        if (IsLineEnd(text[i])) {
            ++i;
            continue;
        }
        // A run is cut at 2^30 bytes so that its length fits the uint32_t of MD5Update. The next
        // pass goes on from the cut, and MD5 gives the same result however its input is split.
        std::size_t end = i;
        while (end < size && !IsLineEnd(text[end]) && end - i < (std::size_t{1} << 30))
            ++end;
        MD5Update(&context, text + i, static_cast<uint32_t>(end - i));
        i = end;
    }
    unsigned char out[MD5Digest::kSize];
    MD5Final(out, &context);
    digest->Set(out);
    return mgNoErr;
}

MgErr CheckLibrarySignaturePolicy(IzbProjectDataItem* root, bool hasTrailer, ZBContext* context) {
    StringHandle value;
    int present = 0;
    MgErr const err = ReadStringProperty(root, "QL.Lib.Locked", context, &value, &present);
    if (err)
        return err;
    bool locked = false;
    if (present) {
        // A leading part of "locked" (the empty value too) means no password;
        // nothing past the literal is compared.
        static constexpr char kUnlocked[] = "locked";
        int32_t const len = LHStrLen(value.h);
        // The length test keeps memcmp within the literal, and the test for 0 comes before the
        // handle is dereferenced. So "lock" counts as not locked, while "Locked" and the seven
        // bytes of "locked1" count as locked.
        locked = !(len <= 6 && (len == 0 || std::memcmp(LStrBuf(*value.h), kUnlocked, static_cast<std::size_t>(len)) == 0));
    }
    // The two must agree in both directions: a locked library without a trailer fails, and so does
    // a trailer on a library that is not locked.
    return locked != hasTrailer ? kLibrarySignatureErr : mgNoErr;
}

// Gives the identity a name list made of the containing libraries' names from the property and its
// own simple name. Without the property the simple name stands alone.
MgErr ApplyContainingLibName(LinkIdentity& id, IzbProjectDataItem* root) {
    StringHandle value;
    int present = 0;
    MgErr err = ReadStringProperty(root, "QL.Lib.ContainingLib", id.IsEmpty() ? nullptr : id.GetContext(), &value,
                                   &present);
    if (err)
        return err;
    CPStrList names;
    if (present) {
        err = DelimitedNameToCPStrList(value.h ? *value.h : nullptr, &names);
        if (err)
            return err;
    }
    // A Pascal string has a length byte and at most 255 characters, so 256 bytes hold any name. An
    // empty identity gives a name of length 0.
    unsigned char simple[256];
    unsigned char const* const name = id.IsEmpty() ? nullptr : id.GetSimpleName();
    simple[0] = name ? name[0] : 0;
    if (name)
        std::memcpy(simple + 1, name + 1, name[0]);
    err = names.Insert(simple, -1);
    return err ? err : id.SetName(names);
}
