/*
 * Replaces a flat descriptor inside its handle by building the descriptor and flattening it again
 * in the current form.
 */
#include "data/mutation/FlatTDRebuild.h"

#include <optional>

#include "data/mutation/TypeMutation.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

MgErr RebuildFlatTDInHandle(UHandle* flat, int32_t flag, int32_t version, int32_t context) {
    if (!flat || !*flat || !**flat)
        return mCorruptErr;
    std::optional<PreviousVersionScope> scope;
    // The scope object lasts until the function returns, so it covers both building and
    // flattening.
    if (flag)
        scope.emplace(version);
    TDR const td = TDRFromFlatTD(**flat, static_cast<uint32_t>(DSGetHandleSize(*flat)), static_cast<uint32_t>(context),
                                 static_cast<uint32_t>(version));
    if (td.IsEmpty())
        return mCorruptErr;
    // The new form is a separate block, so the handle keeps its old contents if the resize fails.
    uint8_t* const current = td.NewFlatTD(0);
    if (!current)
        return mFullErr;
    uint32_t const size = td.GetFlatTDSize(0);
    MgErr const err = DSSetHandleSize(*flat, size);
    // The handle is followed again here because resizing may have moved its block.
    if (!err)
        MoveBlock(current, **flat, size);
    DSDisposePtr(current);
    return err;
}
