/*
 * Converts, copies, releases and compares string data, choosing a path by the destination's kind
 * or by the size word. Conversion handles substring views and refnums here and leaves other
 * destinations to the base class. Runs of unbounded strings go to a copier looked up once, and a
 * run is released through one shared HandleRun.
 */
#include "typedesc/string/TDStringImp.h"

#include <climits>

#include "manager/memory/HandleRun.h"
#include "manager/text/StringLStr.h"
#include "manager/text/SubStringRec.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/string/TDSubStringImp.h"

MgErr TDStringImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const {
    LStrHandle const text = StringDatum(src);
    if (dst->IsSubStringOnly()) {
        // The view borrows the text's own buffer and copies nothing, so it holds only while the
        // source handle is neither resized nor disposed.
        auto* const view = static_cast<SubStringRec*>(dstData);
        int32_t const held = LHStrLen(text);
        view->str = text ? LStrBuf(*text) : nullptr;
        view->len = held;
        view->stride = 1;
        int32_t const word = dst->GetSizeField();
        // Bounded and fixed views are cut to N; neither reaches past the text.
        if (word != -1) {
            // Masking drops the fixed bit: for 0x80000005 the limit is 5, so a text of 9 gives a
            // view of 5 and a text of 3 keeps 3, without padding.
            int32_t const limit = word & 0x7FFFFFFF;
            if (limit < held)
                view->len = limit;
        }
        return mgNoErr;
    }
    if (dst->IsRefnum()) {
        // Tested before the look-up service, so a null string succeeds even where no service is
        // installed.
        if (!text)
            return mgNoErr;
        auto const find = GetTDServices().findRefnumByName;
        if (!find)
            return mgNotSupported;
        TDR type;
        TDRFromTDImp(&type, const_cast<TDImp*>(dst));
        return find(text, dstData, type);
    }
    return TDStringBaseImp::CopyDataConvertCore(dst, src, dstData, options);
}

MgErr TDStringImp::CopyDataRun(void const* src, void* dst, int32_t n, int32_t options, ZBContext* context) const {
    auto const copy = GetTDServices().copyLStrRun;
    // The run copier gets no size word, so bounded and fixed strings must take the general path.
    if (!IsUnbounded() || !copy)
        return TDImp::CopyDataRun(src, dst, n, options, context);
    return copy(static_cast<LStrHandle const*>(src), StringSlot(dst), n);
}

int32_t TDStringImp::ReleaseDataRun(void* start, int32_t n) const {
    LStrHandle* const slots = StringSlot(start);
    HandleRun run;
    int32_t released = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (slots[i]) {
            // The count of bytes given back stops at the largest it can state.
            int32_t const bytes = run.Release(reinterpret_cast<UHandle>(slots[i]));
            // Compared by subtraction because the sum itself could overflow a signed int.
            released = bytes > INT32_MAX - released ? INT32_MAX : released + bytes;
            // Clearing the slot keeps a second release from disposing the same handle again.
            slots[i] = nullptr;
        }
    }
    return released;
}

int32_t TDStringImp::CmpTD(TDImp const* other, int32_t options) const {
    return StringCmpTD(this, other, options);
}

TDImpPtr TDStringImp::MakeSubStringTD() const {
    return MakeSibling<TDSubStringImp>();
}

int32_t TDPictImp::CmpTD(TDImp const* other, int32_t options) const {
    return StringBaseCmpTD(this, other, options);
}
