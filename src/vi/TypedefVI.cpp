/*
 * Goes from a typedef wrapper to its loaded control VI in three steps: the wrapper gives the
 * qualified name, the installed path service turns that name into a file path, and the last name
 * segment, path and context form the identity to look up. A failure at any step gives null.
 */
#include "vi/TypedefVI.h"

#include "manager/path/AutoPath.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

VirtualInstrument* FindTypedefVI(TDIter wrapper, ZBContext* context) {
    TDIter const d = FlatTDWhole(wrapper);
    auto const findPath = GetTDServices().findTypedefPath;
    if (!d || FlatTDCode(d) != kTypedefWrapperCode || !findPath)
        return nullptr;
    TDTypedefImp const typedefAttr(d);
    CPStrList const& names = typedefAttr.GetQualifiedName();
    // An empty name must stop here, since the last segment is read at Count() - 1 below.
    if (names.Count() == 0)
        return nullptr;
    AutoPath path;
    if (findPath(names, context, path.Var()) != mgNoErr || !path.Get())
        return nullptr;
    LinkIdentity const identity(names.Get(names.Count() - 1), context, path.Get(), LinkIdentity::kArchiveUnknown);
    VirtualInstrument* const vi = FindVIByIdentity(identity);
    return vi && vi->GetVIType() == VirtualInstrument::kControlVI ? vi : nullptr;
}
