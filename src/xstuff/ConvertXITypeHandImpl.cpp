/*
 * Converts the values that own memory or need a rule of their own: booleans, strings, paths and
 * variants. An engine string is a handle to a count followed by the bytes, with no terminator, so
 * embedded zero bytes survive. Path failures throw the code the path call returned, and string
 * allocation failures throw mFullErr.
 */
#include <cstring>
#include <limits>

#include "manager/format/ZBExcept.h"
#include "typedesc/builtin/TDTable.h"
#include "xstuff/ConvertXIType.h"

namespace {

// The built-in entry of the void type.
constexpr int32_t kVoidEntry = 0;

[[noreturn]] void Throw(MgErr err, int line) {
    throw ZBExcept(err, nullptr, "xstuff/ConvertXITypeHandImpl", line);
}

}  // namespace

void ConvertXIType(bool& to, unsigned char const& from) {
    to = from != 0;
}

void ConvertXIType(unsigned char& to, bool const& from) {
    to = from ? 1 : 0;
}

void ConvertXIType(std::string& to, LStr** const& from) {
    if (from && *from && (*from)->cnt > 0)
        to.assign(reinterpret_cast<char const*>((*from)->str), static_cast<size_t>((*from)->cnt));
    else
        to.clear();
}

void ConvertXIType(LStr**& to, std::string const& from) {
    DSDisposeHandle(reinterpret_cast<UHandle>(to));
    // The old handle is already freed, so the null keeps a throw below from leaving it in the
    // caller's hands.
    to = nullptr;
    // The block holds a 4-byte count and the bytes, so the longest string is 2147483647 - 4 =
    // 2147483643 bytes.
    if (from.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - sizeof(int32_t))
        Throw(mFullErr, __LINE__);
    auto const count = static_cast<int32_t>(from.size());
    to = reinterpret_cast<LStr**>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + from.size())));
    if (!to)
        Throw(mFullErr, __LINE__);
    (*to)->cnt = count;
    if (count)
        std::memcpy((*to)->str, from.data(), from.size());
}

void ConvertXIType(cxiPath& to, Path_t** const& from) {
    if (MgErr const err = to.Set(from, true))
        Throw(err, __LINE__);
}

void ConvertXIType(Path_t**& to, cxiPath const& from) {
    Path_t** copy = from.Get();
    if (copy) {
        if (MgErr const err = FPathToPath(&copy))
            Throw(err, __LINE__);
    }
    FDestroyPath(&to);
    to = copy;
}

void ConvertXIType(TDR& to, ZbVariant* const& from) {
    // A variant without a type is treated like a null pointer.
    to = from && !from->GetType().IsEmpty() ? from->GetType() : GetBuiltInTD(kVoidEntry);
}

void ConvertXIType(ZbVariant*& to, TDR const& from) {
    if (!to)
        to = new ZbVariant;
    to->SetContents(nullptr, from, 1, 0, 0);
}

void ConvertXIType(ZbVariant& to, ZbVariant* const& from) {
    if (from)
        to = *from;
    else
        to = ZbVariant();
}

void ConvertXIType(ZbVariant*& to, ZbVariant const& from) {
    if (to)
        *to = from;
    else
        to = new ZbVariant(from);
}
