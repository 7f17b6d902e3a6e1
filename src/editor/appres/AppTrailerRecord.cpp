#include "editor/appres/BuiltAppTrailer.h"

#include <cstring>
#include <initializer_list>

#include "manager/numeric/ByteOrder.h"

namespace {

template <typename Convert>
void EachField(AppMagicRec* rec, Convert convert) {
    for (uint32_t* field : {&rec->magic, &rec->version, &rec->flags, &rec->reserved})
        convert(field);
}

}  // namespace

void AppMagicToStd(AppMagicRec* rec) {
    EachField(rec, [](uint32_t* field) {
        uint32_t const value = *field;
        SetALong(field, static_cast<int32_t>(value));
    });
}

void AppMagicFromStd(AppMagicRec* rec) {
    EachField(rec, [](uint32_t* field) { *field = static_cast<uint32_t>(GetALong(field)); });
}

MgErr ParseAppTrailer(uint8_t const* bytes, size_t size, AppMagicRec* rec) {
    if (!bytes || size < size_t(kAppTrailerSize))
        return mgArgErr;
    std::memcpy(rec, bytes + size - kAppTrailerSize, kAppTrailerSize);
    AppMagicFromStd(rec);
    if (rec->magic != kAppTrailerMagic || rec->version != kAppTrailerVersion)
        return kAppTrailerBadErr;
    return mgNoErr;
}
