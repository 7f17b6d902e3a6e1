/*
 * Converts between the engine's handles, paths and variants and the support library's strings,
 * buffers, URLs and flexible data. Text and buffers share two helpers, BytesToLStr to fill a
 * handle and BytesOf to view one. Wide strings going into a handle, and paths in both directions,
 * pass through narrow strings. Engine codes become exceptions in ThrowIfZBError, whose text comes
 * from the installed error-code hook. Temporary handles and packets are therefore released either
 * before the throw or by a destructor.
 */
#include "data/viflex/VRQBridges.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "data/core/ArraySizing.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/VIFlexExports.h"
#include "data/viflex/VIFlexScalars.h"
#include "data/viflex/VRQBridgeHooks.h"
#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringLStr.h"

namespace ql::vrq::zb {

namespace {

constexpr int32_t kUInt8Code = 5;

// The bytes into the handle as a one-dimensional UInt8 array.
void BytesToLStr(void const* bytes, std::size_t n, LStrHandle* handle) {
    // The bytes and the 4-byte count word must together fit a signed 32-bit size.
    if (n > static_cast<std::size_t>(INT32_MAX) - 4)
        ThrowIfZBError(mFullErr);
    auto* var = reinterpret_cast<DSHandle*>(handle);
    ThrowIfZBError(NumericArrayResize(kUInt8Code, 1, var, static_cast<int32_t>(n)));
    // The resize can succeed and still leave no handle, and then there is nothing to fill.
    if (!*handle)
        return;
    (**handle)->cnt = static_cast<int32_t>(n);
    if (n)
        std::memcpy((**handle)->str, bytes, n);
}

struct HandleBytes {
    char const* text;
    std::size_t count;
};

// The pointer looks into the handle's own block, so it serves just as long as the handle is
// neither resized nor freed. Null, empty and negative counts all come out as no bytes.
HandleBytes BytesOf(LStrHandle handle) {
    if (!handle || !*handle || (*handle)->cnt <= 0)
        return {nullptr, 0};
    return {reinterpret_cast<char const*>((*handle)->str), static_cast<std::size_t>((*handle)->cnt)};
}

// The value VRQFlexToZbVar left nested in read becomes the variant's
// contents, and the attribute records read are added to the variant's own;
// with nothing read the contents become void.
void MoveNestedContents(ZbVariant* read, ZbVariant* variant) {
    // The leading :: is needed, since inside ql::vrq::zb a plain zb names this namespace and not
    // the one of LoadNative.
    ZbVariant* const nested =
        read && read->GetType().IsZbVariant() && read->GetData() ? ::zb::LoadNative<ZbVariant*>(read->GetData())
                                                                 : nullptr;
    if (!nested) {
        variant->ClearContents(0);
        return;
    }
    TDR const type = nested->GetType();
    variant->SetContents(nested->GetData(), type, 1, 0, 1);
    for (int32_t i = 0; i < nested->AttributeCount(); ++i) {
        ZbVariantAttrRec const* rec = nested->AttributeAt(i);
        ZbVariant* value = rec->value;
        // The datum of a variant type is a pointer to the variant, so the address of value is
        // passed and not value itself.
        variant->SetAttribute(ZBSubString(rec->name), &value, VIFlexVariantTD(), nullptr, 0);
    }
}

// A temporary string handle that is always freed.
struct TempLStr {
    LStrHandle h = nullptr;
    ~TempLStr() { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
};

}  // namespace

// The fallback text stands when the lookup finds nothing. A text that is found but empty gives an
// empty string.
NarrowString GetZBErrorText(MgErr code) {
    NarrowString text("Unknown error code or error text unavailable.");
    TempLStr found;
    if (GGetOneErrorCode(code, &found.h)) {
        HandleBytes const b = BytesOf(found.h);
        text = b.count ? NarrowString(WideString(b.text, b.count)) : NarrowString();
    }
    return text;
}

void ThrowIfZBError(MgErr code) {
    if (code == 0)
        return;
    // The longest head, for -2147483648, has 36 characters and fits. Code 7 gives "Error Code: 7
    // (00000007): ".
    char head[64];
    std::snprintf(head, sizeof head, "Error Code: %" PRId32 " (%08" PRIx32 "): ", code, static_cast<uint32_t>(code));
    throw ZBErrorException(NarrowString(head) + GetZBErrorText(code), code, __LINE__, __FILE__);
}

void FlexDataToZbVariant(FlexData const& flex, ZbVariant* variant) {
    if (flex.getType() == kFlexVoidType)
        ThrowIfZBError(kVoidFlexDataErr);
    if (!variant)
        ThrowIfZBError(mgArgErr);
    ZbVariant* read = nullptr;
    int32_t const code = VRQFlexToZbVar(flex.begin(), static_cast<uint32_t>(flex.getPacketSize()), &read);
    ZbVariantPtr const holder(read);
    // Comes before the code is checked, so a failed read has already changed the variant by the
    // time the exception leaves: it holds what was read, or void.
    MoveNestedContents(read, variant);
    ThrowIfZBError(code);
}

void ZbVariantToFlexData(ZbVariant const* variant, FlexData& flex) {
    void* packet = nullptr;
    uint32_t length = 0;
    int32_t code = ZbVarToVRQFlex(const_cast<ZbVariant*>(variant), &packet, &length);
    if (code == 0)
        code = DeserializeFlexData(static_cast<unsigned char const*>(packet), length, flex);
    // Freed before the throw, which would otherwise leave the packet behind.
    DSDisposePtr(static_cast<UPtr>(packet));
    ThrowIfZBError(code);
}

int32_t DeserializeFlexData(unsigned char const* start, std::size_t length, FlexData& flex) {
    // Turns library and standard exceptions into a code, so ZbVariantToFlexData can still free its
    // packet before it throws.
    try {
        flex.deserialize(start, start + length);
    } catch (exception::Exception const& e) {
        return ExceptionReleaseAssert(e, __FILE__, __LINE__);
    } catch (std::exception const& e) {
        return ExceptionReleaseAssert(e, __FILE__, __LINE__);
    }
    return 0;
}

void NarrowStringBaseToLStr(NarrowString const& text, LStrHandle* handle) {
    BytesToLStr(text.c_str(), text.size(), handle);
}

NarrowString LStrToNarrowStringBase(LStrHandle handle) {
    HandleBytes const b = BytesOf(handle);
    return b.count ? NarrowString(b.text, b.count) : NarrowString();
}

void WideStringBaseToLStr(WideString const& text, LStrHandle* handle) {
    NarrowStringBaseToLStr(NarrowString(text), handle);
}

WideString LStrToWideStringBase(LStrHandle handle) {
    HandleBytes const b = BytesOf(handle);
    return b.count ? WideString(b.text, b.count) : WideString();
}

void AutoBufferToLStr(AutoBuffer const& bytes, LStrHandle* handle) {
    BytesToLStr(bytes.data(), bytes.size(), handle);
}

AutoBuffer LStrToAutoBuffer(LStrHandle handle) {
    HandleBytes const b = BytesOf(handle);
    return b.count ? AutoBuffer(b.text, b.count) : AutoBuffer();
}

void PathToNarrowString(NarrowString& text, Path_t** path, int32_t form) {
    TempLStr held;
    MgErr const err = form == 1 ? FPathToFileSystemDSString(path, &held.h) : FPathToDSString(path, &held.h);
    ThrowIfZBError(err);
    text = LStrToNarrowStringBase(held.h);
    MgErr const disposed = DSDisposeHandle(reinterpret_cast<UHandle>(held.h));
    // Cleared after the explicit disposal, or the destructor would free the handle a second time.
    // The disposal is explicit so that its error can be reported.
    held.h = nullptr;
    ThrowIfZBError(disposed);
}

void NarrowStringToPath(NarrowString const& text, Path_t*** path, int32_t form) {
    // Form 1 passes a C string and so ends at the first zero byte; the other form passes the
    // length as well.
    ThrowIfZBError(form == 1 ? FFileSystemCStrToPath(text.c_str(), path)
                             : FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), path));
}

void PathToWideString(WideString& text, Path_t** path, int32_t form) {
    NarrowString narrow;
    PathToNarrowString(narrow, path, form);
    text = WideString(narrow);
}

void WideStringToPath(WideString const& text, Path_t*** path, int32_t form) {
    NarrowStringToPath(NarrowString(text), path, form);
}

void PathToTavroURL(TavroURL& url, Path_t** path) {
    WideString text;
    PathToWideString(text, path, 1);
    url = TavroURL(text);
}

void TavroURLToPath(TavroURL const& url, Path_t*** path) {
    WideStringToPath(url.str(), path, 1);
}

}  // namespace ql::vrq::zb

// Asks the file system first, and tries the parent as an archive when FExists gives 0. A failure
// on the way also gives 0.
int32_t PathExistsOrInArchive(Path_t** path) {
    if (int32_t const kind = FExists(path))
        return kind;
    Path_t** dup = nullptr;
    // FDirName below writes the parent over its own argument, so it works on a copy and the
    // caller's path stays whole.
    if (FPathCopyOrDestroy(path, &dup) || !dup)
        return 0;
    unsigned char name[256] = {};
    int32_t result = 0;
    // The order matters: the last name must be taken before FDirName cuts it off.
    if (!FNamePtr(dup, name) && !FDirName(dup, dup) && FileInArchive(dup, name, nullptr) == 0)
        result = 1;
    FDisposePath(dup);
    return result;
}

void NewLStrFromText(LStr** out, unsigned char const* text, int32_t typeCode) {
    *out = nullptr;
    if (!text || (typeCode != 0x35 && typeCode != 0x34))
        return;
    // A Pascal text has its length in the first byte, a C text is measured up to its zero.
    std::size_t const n = typeCode == 0x35 ? text[0] : std::strlen(reinterpret_cast<char const*>(text));
    // Room for the 4-byte count and the n characters, with 4 bytes over.
    auto* const block = new unsigned char[n + 8];
    auto* const s = reinterpret_cast<LStr*>(block);
    if (typeCode == 0x35)
        PToLStr(text, s);
    else
        CToLStr(reinterpret_cast<char const*>(text), s);
    *out = s;
}
