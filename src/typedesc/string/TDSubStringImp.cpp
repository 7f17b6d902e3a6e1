#include "typedesc/string/TDSubStringImp.h"

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/string/TDStringImp.h"
#include "typedesc/string/TDStringServices.h"

namespace {

SubStringRec const* View(void const* data) {
    return static_cast<SubStringRec const*>(data);
}

}  // namespace

MgErr TDSubStringImp::InflateDefData(void* data, int32_t fill) const {
    if (!fill)
        ClearMem(data, sizeof(SubStringRec));
    return mgNoErr;
}

int32_t TDSubStringImp::ReadData(BinDataReader*, void*, int32_t, int32_t* err) const {
    ReportTDStringBase("ReadData does not handle subStrings!", __LINE__, kDWarn);
    if (err)
        *err = mgNoErr;
    return 0;
}

MgErr TDSubStringImp::CopyData(void const* src, void* dst, int32_t, ZBContext*) const {
    MoveBlock(src, dst, sizeof(SubStringRec));
    return mgNoErr;
}

MgErr TDSubStringImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t) const {
    int32_t const word = dst->GetSizeField();
    if (dst->IsSubStringOnly()) {
        MoveBlock(src, dstData, static_cast<uint32_t>(dst->DataSizeCore(0)));
        // Bounded and fixed views are cut to N; neither reaches past the text.
        auto* const view = static_cast<SubStringRec*>(dstData);
        int32_t const limit = word & 0x7FFFFFFF;
        if (word != -1 && view->len > limit)
            view->len = limit;
        return mgNoErr;
    }
    if (dst->IsStringOnly()) {
        if (word == -1)
            return StrCopySString(View(src), StringSlot(dstData));
        return StrCopySBndFixString(View(src), StringSlot(dstData), word);
    }
    return RefuseStringConversion(dst, this, __LINE__);
}

MgErr TDSubStringImp::ResetToDefaultData(void* data) const {
    ClearMem(data, sizeof(SubStringRec));
    return mgNoErr;
}

int32_t TDSubStringImp::CmpTD(TDImp const* other, int32_t options) const {
    return StringCmpTD(this, other, options);
}

TDImpPtr TDSubStringImp::MakeStringTD() const {
    return MakeSibling<TDStringImp>();
}
