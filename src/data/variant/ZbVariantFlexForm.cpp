/*
 * Forwards reading and writing of the flex form to two functions held in static slots, so that
 * this layer needs no knowledge of their implementation.
 */
#include "data/variant/ZbVariantFlexForm.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<MgErr (*)(ZbVariant*, unsigned char const*, std::size_t, bool)> gRead{"data.InstallZbVariantFlexForm.read"};
HookSlot<MgErr (*)(ZbVariant const*, IQLBlob*)> gWrite{"data.InstallZbVariantFlexForm.write"};

}  // namespace

void InstallZbVariantFlexForm(ZbVariantFlexForm const& form) {
    gRead.store(form.read);
    gWrite.store(form.write);
}

MgErr ReadZbVariantFlexForm(ZbVariant* variant, unsigned char const* blob, std::size_t length, bool keepAttributes) {
    // Loaded once, so the pointer tested is the one called.
    auto const read = gRead.load();
    return read ? read(variant, blob, length, keepAttributes) : mgNotSupported;
}

MgErr WriteZbVariantFlexForm(ZbVariant const* variant, IQLBlob* blob) {
    auto const write = gWrite.load();
    return write ? write(variant, blob) : mgNotSupported;
}
