#include "context/app/ContextTagData.h"

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "data/variant/ZbVariant.h"

extern "C" MgErr SetZBContextTagData(ZBContext* context, LStr** name, TDR const* td, void* data) {
    if (!context || !name || !td)
        return mgArgErr;
    if (MgErr err = context->MakeTagData())
        return err;
    ZbVariant value;
    if (MgErr err = value.SetContents(data, *td, 0, 0, 0))
        return err;
    auto const set = GetContextServices().setTagDataElement;
    return set ? set(context->GetTagData(), name, &value) : mgArgErr;
}

extern "C" MgErr GetZBContextTagData(ZBContext* context, LStr** name, TDR const* td, void* data) {
    auto const get = GetContextServices().getTagDataElement;
    if (!context || !td || !context->GetTagData() || !get)
        return mgArgErr;
    int32_t found = 0;
    ZbVariant* raw = nullptr;
    MgErr const err = get(context->GetTagData(), name, &found, &raw);
    ZbVariantPtr const value(raw);
    if (err)
        return err;
    if (!found || !value)
        return mgArgErr;
    return value->GetContents(data, *td, 0, 0);
}

extern "C" MgErr DeleteZBContextTagData(ZBContext* context, LStr** name) {
    if (!context)
        return mgArgErr;
    auto const remove = GetContextServices().deleteTagDataElement;
    if (context->GetTagData() && remove)
        remove(context->GetTagData(), name);
    return mgNoErr;
}

extern "C" MgErr ClearZBContextTagData(ZBContext* context) {
    if (!context)
        return mgArgErr;
    auto const clear = GetContextServices().clearTagDataTable;
    if (context->GetTagData() && clear)
        clear(context->GetTagData());
    return mgNoErr;
}

void DisposeAllZBContextTagData() {
    PtrList<ZBContext> const& contexts = ZBContextList();
    for (std::size_t i = 0; i < contexts.Size(); ++i)
        contexts.At(i)->DisposeTagData();
}
