#include "project/library/ProjectItem.h"

#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectData.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kGetterFailed = 1;

// A wide text handed out by a bag, freed on every path.
struct SystemText {
    ~SystemText() { ql::vrq::osdep::SystemFreeString(text); }
    char16_t* text = nullptr;
};

MgErr StoreText(IzbProjectPropertyBag* bag, char16_t const* name, bool xml, ZbVariant* out) {
    SystemText wide;
    HRESULT const hr = xml ? bag->GetXmlProperty(name, &wide.text) : bag->GetStringProperty(name, &wide.text);
    if (hr < 0)
        return kGetterFailed;
    CProjectStringHell narrow(static_cast<char16_t const*>(wide.text ? wide.text : u""));
    LStrHandle handle = narrow.GetLStrHandle();
    if (!handle)
        return mFullErr;
    return out->SetContents(&handle, DataBuiltInTD(kBuiltInString), 1, 0, 0);
}

MgErr StoreBinary(ZBContext* context, IzbProjectPropertyBag* bag, char16_t const* name, ZbVariant** out) {
    uint32_t length = 0;
    unsigned char* bytes = nullptr;
    if (bag->GetBinaryProperty(name, &length, &bytes) < 0)
        return kGetterFailed;
    MgErr err;
    {
        MemInputBuf input(bytes, length);
        ZBDataReader reader(&input, gZBVersion, context, 0, kBigEndianizer);
        err = UnFlattenZbVariant(&reader, out);
    }
    ql::vrq::DLLFree(bytes);
    return err;
}

template <class T>
MgErr StoreScalar(HRESULT hr, T const& datum, DataBuiltInEntry entry, ZbVariant* out) {
    if (hr < 0)
        return kGetterFailed;
    return out->SetContents(&datum, DataBuiltInTD(entry), 1, 0, 0);
}

MgErr ReadByType(ZBContext* context, IzbProjectPropertyBag* bag, char16_t const* name, _zbProjectPropType type,
                 ZbVariant** slot) {
    ZbVariant* const out = *slot;
    switch (type) {
    case kzbPropStr:
        return StoreText(bag, name, false, out);
    case kzbPropXml:
        return StoreText(bag, name, true, out);
    case kzbPropInt: {
        int32_t v = 0;
        HRESULT const hr = bag->GetIntegerProperty(name, &v);
        return StoreScalar(hr, v, kBuiltInInt32, out);
    }
    case kzbPropUInt: {
        uint32_t v = 0;
        HRESULT const hr = bag->GetUnsignedIntegerProperty(name, &v);
        return StoreScalar(hr, v, kBuiltInUInt32, out);
    }
    case kzbPropDbl: {
        double v = 0;
        HRESULT const hr = bag->GetDoubleProperty(name, &v);
        return StoreScalar(hr, v, kBuiltInFloat64, out);
    }
    case kzbPropBool: {
        int32_t v = 0;
        HRESULT const hr = bag->GetBooleanProperty(name, &v);
        uint8_t const b = v ? 1 : 0;
        return StoreScalar(hr, b, kBuiltInBoolean, out);
    }
    case kzbPropPath: {
        Path_t** path = nullptr;
        HRESULT const hr = bag->GetPathProperty(name, &path);
        MgErr const err = hr < 0 || !path ? kGetterFailed : StoreScalar(hr, path, kBuiltInPath, out);
        if (path)
            FDisposePath(path);
        return err;
    }
    case kzbPropBin:
        return StoreBinary(context, bag, name, slot);
    default:
        DebugStream("project/ProjectItem", __LINE__, _rcsid_, kDWarnInternal) << "unsupported";
        return kGetterFailed;
    }
}

}  // namespace

MgErr GetPropBagHelper(IzbProjectDataItem* item, IzbProjectPropertyBag** bag) {
    if (!bag)
        return kGetterFailed;
    *bag = nullptr;
    if (!item || item->QueryInterface(IID_IzbProjectPropertyBag, reinterpret_cast<void**>(bag)) < 0 || !*bag)
        return kGetterFailed;
    return mgNoErr;
}

MgErr GetPropertyBagItem(ZBContext* context, IzbProjectPropertyBag* bag, CProjectStringHell& key, ZbVariant** value,
                         int* found, int* present) {
    if (value)
        ZbVariantSetToEmpty(value);
    if (found)
        *found = 0;
    if (present)
        *present = 0;
    ql::vrq::WideString const name = key.GetWideString();
    _zbProjectPropType type = kzbPropNone;
    if (!bag || bag->GetPropertyType(name.c_str(), &type) < 0)
        return mgNoErr;
    if (found)
        *found = 1;
    if (present)
        *present = 1;
    if (!value)
        return mgNoErr;
    ZbVariant* fresh = NewZbVariant();
    if (!fresh)
        return mFullErr;
    MgErr const err = ReadByType(context, bag, name.c_str(), type, &fresh);
    if (err) {
        ZbVariantDestroy(fresh);
        fresh = nullptr;
    }
    *value = fresh;
    return err;
}

int32_t ProjectOnRunningVI(VirtualInstrument*) {
    return 1;
}
