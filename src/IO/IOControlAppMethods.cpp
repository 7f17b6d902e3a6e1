/*
 * Two queries to the tag service share the same preparation: the class becomes a length-prefixed
 * string in a stack buffer, and the server, when given, becomes a filter variant. Each method owns
 * that filter for the length of its call and destroys it once the service has answered. A filter
 * that cannot be built ends the method before the service is asked.
 */
#include "IO/IOControlAppMethods.h"

#include <algorithm>
#include <cstring>

#include "IO/TargetTags.h"
#include "IO/tags/TagFilterVariant.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "manager/text/StringLStr.h"

namespace {

// The class as a Pascal string, cut to 255 characters.
void ClassName(LStrHandle tagClass, unsigned char* out) {
    // A class of 300 characters gives n = 255: the length byte holds 255 and the text fills bytes
    // 1 to 255, exactly the callers' 256-byte buffer.
    int32_t const n = std::min(LHStrLen(tagClass), 255);
    out[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(out + 1, LStrBuf(*tagClass), static_cast<size_t>(n));
}

// A variant holding only the attribute "appVIServer", or none without one.
MgErr ServerFilter(LStrHandle appVIServer, ZbVariant** filter) {
    *filter = nullptr;
    if (!appVIServer)
        return mgNoErr;
    MgErr const err = ZbVariantPStrSetStringAttr(filter, kTagAttrAppVIServer, appVIServer);
    // Whatever variant the failed call left is dropped here, so the callers can return the error
    // with nothing to free.
    if (err) {
        ZbVariantDestroy(*filter);
        *filter = nullptr;
    }
    return err;
}

}  // namespace

MgErr AppMethodGetIOControlNames(ZBContext* context, LStrHandle tagClass, LStrHandle appVIServer,
                                 LStrArrayHandle* names) {
    if (MgErr err = LStrArraySetSize(names, 0))
        return err;
    unsigned char cls[256];
    ClassName(tagClass, cls);
    ZbVariant* filter = nullptr;
    if (MgErr err = ServerFilter(appVIServer, &filter))
        return err;
    MgErr const err = TargetTagNames(context, cls, names, nullptr, filter, 0, nullptr);
    ZbVariantDestroy(filter);
    return err ? MgErr{mgArgErr} : MgErr{mgNoErr};
}

MgErr AppMethodGetIOControlAttributes(ZBContext* context, LStrHandle tagClass, LStrHandle ioName,
                                      LStrHandle appVIServer, LStrArrayHandle* attributeNames) {
    unsigned char cls[256];
    ClassName(tagClass, cls);
    ZbVariant* filter = nullptr;
    if (MgErr err = ServerFilter(appVIServer, &filter))
        return err;
    MgErr const err = TargetTagAttributes(context, cls, ioName, attributeNames, filter, nullptr);
    ZbVariantDestroy(filter);
    return err;
}
