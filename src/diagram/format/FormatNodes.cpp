#include "diagram/format/FormatNodes.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "diagram/format/FileFormatNodes.h"
#include "diagram/format/FormatCheck.h"
#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatFastPath.h"
#include "diagram/format/NumberText.h"
#include "diagram/format/ScanNodes.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/FormatNodes";

MgErr EmptyResult(LStrHandle* result) {
    MgErr const err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(result), sizeof(int32_t));
    if (!err)
        (**result)->cnt = 0;
    return err;
}

// *result becomes the initial text followed by the n bytes of text.
MgErr PlaceText(LStrHandle initial, int32_t initialLength, unsigned char const* text, int32_t n, LStrHandle* result) {
    return PlaceFormattedText(initialLength, initialLength ? (*initial)->str : nullptr, text, n, result);
}

}  // namespace

extern "C" MgErr DoStrPrintfNode(int32_t, LStrHandle format, LStrHandle initial, LStrHandle* result, int32_t count,
                                 FormatValueList* values, DSTM const* map) {
    if (!result) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "NULL output string pointer passed to printf node";
        return mgArgErr;
    }
    if (count < 0)
        count = 0;
    int32_t const initialLength = initial && *initial && (*initial)->cnt > 0 ? (*initial)->cnt : 0;
    unsigned char local[kFormatLocalText];
    // One common conversion of one value, which passes the check as it is.
    if (count == 1 && values && format && *format && (*format)->cnt > 0) {
        FormatValuePair const& pair = *FormatPairs(values);
        int32_t const n = FastFormatOne((*format)->str, (*format)->cnt, FormatPairTD(map, &pair, 0), pair.data,
                                        gDecimalPt, local, sizeof local);
        if (n >= 0 && n <= INT32_MAX - 8 - initialLength)
            return PlaceText(initial, initialLength, local, n, result);
    }
    unsigned char defaults[256];
    unsigned char const* fmt = nullptr;
    int32_t fmtLength = 0;
    int32_t const check = NodeFormat(format, count, values, map, defaults, &fmt, &fmtLength);
    if (check) {
        MgErr const err = EmptyResult(result);
        return err ? err : -check;
    }
    FormatInput in;
    in.pairs = FormatPairs(values);
    in.count = count;
    in.map = map;
    // Most texts fit a local buffer: one pass, then the result sized once.
    // The format and the initial text may live in the result handle itself,
    // so both are read before it is sized.
    StringByteStream direct(local, sizeof local);
    MgErr status = mgNoErr;
    int32_t written = FormatToStream(in, fmt, fmtLength, direct, &status, 0);
    if (written >= 0 && written <= INT32_MAX - 8 - initialLength)
        return PlaceText(initial, initialLength, local, written, result);
    if (status != 4) {
        MgErr const err = EmptyResult(result);
        return err ? err : (status ? status : mFullErr);
    }
    // A longer text: sized by the size pass and written aside, as the values
    // too may live in the result handle, then placed behind the initial text.
    int32_t const bound = FormatSizeBound(in, fmt, fmtLength);
    if (bound < 0 || bound > INT32_MAX - 8 - initialLength) {
        MgErr const err = EmptyResult(result);
        return err ? err : mFullErr;
    }
    std::unique_ptr<unsigned char[]> const text(new (std::nothrow) unsigned char[static_cast<size_t>(bound)]);
    if (!text) {
        MgErr const err = EmptyResult(result);
        return err ? err : mFullErr;
    }
    StringByteStream stream(text.get(), bound);
    written = FormatToStream(in, fmt, fmtLength, stream, &status, 0);
    if (written < 0) {
        MgErr const err = EmptyResult(result);
        if (status == 4) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "fmt cvt preflight too small";
            return err ? err : mFullErr;
        }
        return err ? err : status;
    }
    return PlaceText(initial, initialLength, text.get(), written, result);
}

MgErr InstallFormatNodeGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(417, DoFilScanfNode), ZB_GEN_SLOT(418, DoFilPrintfNode), ZB_GEN_SLOT(599, DoStrScanfNode),
        ZB_GEN_SLOT(600, DoStrPrintfNode), ZB_GEN_SLOT(606, FormatConcat),   ZB_GEN_SLOT(611, RTMakeIntStr),
        ZB_GEN_SLOT(612, RTMakeExpStr),    ZB_GEN_SLOT(613, RTMakeFraStr),   ZB_GEN_SLOT(614, RTMakeEngStr),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
