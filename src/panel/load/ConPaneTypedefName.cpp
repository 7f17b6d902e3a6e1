/*
 * Renames the typedef on a control VI's connector-pane type when its qualified name no longer
 * matches the VI, leaving panes without a typedef alone.
 */
#include "panel/load/ConPaneTypedefName.h"

#include "typedesc/core/descriptor/TDHandles.h"
#include "vi/VirtualInstrument.h"

MgErr UpdateTypeDefNameInConnectorTM(VirtualInstrument* vi) {
    if (!vi || vi->GetVIType() != VirtualInstrument::kControlVI)
        return mgNoErr;
    TDR const pane = vi->GetConPaneTD();
    CPStrList const& name = vi->Identity().GetName();
    if (!pane.HasTypedef())
        return mgNoErr;
    if (pane.GetTypedefAttribute().GetQualifiedName().EqualNoCase(name))
        return mgNoErr;
    // The change is made in a writable copy, then wrapped as a new type.
    TDW copy(pane);
    TDWTypedef attr = copy.GetTypedefAttribute();
    attr.SetQualifiedName(name);
    copy.SetTypedef(TDRTypedef(attr));
    TDR const renamed(copy);
    vi->SetConPaneTD(renamed);
    return renamed.IsEmpty() ? MgErr{mFullErr} : MgErr{mgNoErr};
}
