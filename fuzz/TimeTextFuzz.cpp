// Splits arbitrary bytes into a time format and a text and reads the text as
// an absolute time into a time stamp, a real and an integer, and as a
// relative time into a real and an integer, each at a start offset the
// bytes choose; offsets stay within the text. Each value read is written
// again under the same format, as a text and through the Format Date/Time
// String node.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "diagram/format/TimeText.h"
#include "manager/format/AbsTimeText.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringLStr.h"
#include "manager/time/LocaleInfo.h"
#include "manager/time/TimeManager.h"
#include "typedesc/builtin/TDTable.h"

namespace {

constexpr int32_t kTimeStampEntry = 378;

bool Start() {
    if (StartTypeDescTarget() != 0)
        return false;
    GetLocaleTimeInfo()->InitLocaleTime();
    return InitTDTable() == mgNoErr;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    Check(started);
    if (size < 2 || size > 1 << 12)
        return 0;
    size_t const split = data[0] < size - 1 ? data[0] : size - 2;
    size_t const textLength = size - 2 - split;
    // Exact copies, so that a read past either end is caught.
    auto const format = std::make_unique<unsigned char[]>(split + 1);
    auto const text = std::make_unique<unsigned char[]>(textLength + 1);
    std::memcpy(format.get(), data + 2, split);
    std::memcpy(text.get(), data + 2 + split, textLength);
    ZBSubString const formatView(format.get(), static_cast<int32_t>(split));
    ZBSubString const textView(text.get(), static_cast<int32_t>(textLength));
    int32_t const start = textLength ? data[1] % static_cast<int32_t>(textLength + 1) : 0;
    uint8_t const utc = data[1] & 1;

    TDR const& stamp = GetBuiltInTD(kTimeStampEntry);
    ATime128 in{3786912000, 0};
    ZBDataPtr const input(stamp, &in);
    ATime128 t;
    double real = 0;
    int64_t whole = 0;
    int32_t small = 0;
    ZBDataPtr const outputs[] = {ZBDataPtr(stamp, &t), ZBDataPtr(GetBuiltInTD(kNumDouble), &real),
                                 ZBDataPtr(GetBuiltInTD(kNumInt64), &whole)};
    LStrHandle nodeFormat = nullptr;
    Check(LStrFromPtr(&nodeFormat, static_cast<int32_t>(split), format.get()) == mgNoErr);
    for (ZBDataPtr const& out : outputs) {
        int32_t offset = start;
        timetext::TextToAbsTime(&formatView, &textView, &offset, input, out, utc);
        Check(offset >= 0 && offset <= static_cast<int32_t>(textLength));
        TextBuf written;
        timetext::AbsTimeToText(&formatView, out, &written, 0, utc);
        LStrHandle result = nullptr;
        FormatDateTimeString(nodeFormat, static_cast<short>(out.Type().GetTypeCode()),
                             static_cast<unsigned char*>(out.Data()), utc, &result);
        DSDisposeHandle(reinterpret_cast<UHandle>(result));
    }
    // The reading of the same text under the format before its expansion.
    LStrHandle nodeText = nullptr;
    Check(LStrFromPtr(&nodeText, static_cast<int32_t>(textLength), text.get()) == mgNoErr);
    int32_t offset = start;
    TextToAbsTimeFromQanto(nodeFormat, nodeText, &offset, &t);
    Check(offset >= 0 && offset <= static_cast<int32_t>(textLength));
    DSDisposeHandle(reinterpret_cast<UHandle>(nodeText));
    DSDisposeHandle(reinterpret_cast<UHandle>(nodeFormat));
    for (ZBDataPtr const& out : {ZBDataPtr(GetBuiltInTD(kNumDouble), &real), ZBDataPtr(GetBuiltInTD(kNumInt32), &small)}) {
        int32_t offset = start;
        timetext::TextToRelTime(&formatView, &textView, &offset, out);
        Check(offset >= 0 && offset <= static_cast<int32_t>(textLength));
        TextBuf written;
        timetext::RelTimeToText(&formatView, out, &written, 0);
    }
    return 0;
}
