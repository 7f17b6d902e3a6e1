/*
 * Measures flattened refnum descriptors through FlatRIDoSize and installs that measure as a
 * service of the type-descriptor layer. Both size functions first report .NET flags that do not
 * fit together; the report does not change the size.
 */
#include "objmgr/objectids/ObjectIdSizing.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "objmgr/objectids/ObjectIds.h"
#include "typedesc/core/flat/FlatRIDoSize.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "objmgr/RIDo";

// .NET flag bits of the refnum class that flags naming an assembly and a
// type are expected to hold.
constexpr uint32_t kDotNetClassMask = 0x0300;

void CheckDotNetFlags(unsigned char const* flat, uint32_t avail) {
    // The flags are the 16-bit word at offset 2, so four bytes must be there before it is read.
    if (RIDoKindOf(flat, avail) != kDotNetRIDoKind || avail < 4)
        return;
    uint32_t const flags = static_cast<uint16_t>(GetAWord(flat + 2));
    // One of the two class bits is enough: 0x0100 & 0x0300 is not zero and gives no report.
    if ((flags & kDotNetNamesMask) && !(flags & kDotNetClassMask))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Error";
}

}  // namespace

int32_t RIDoFlatSize(unsigned char const* flat, int32_t version, unsigned char const* end) {
    // A null start, or an end not after it, counts as no bytes available, which also keeps the
    // subtraction from wrapping.
    uint32_t const avail = flat && end > flat ? static_cast<uint32_t>(end - flat) : 0;
    CheckDotNetFlags(flat, avail);
    return FlatRIDoSize(flat, avail, static_cast<uint32_t>(version));
}

int32_t RIDoBodySize(unsigned char const* flat, uint32_t avail, int32_t version) {
    CheckDotNetFlags(flat, avail);
    int32_t const size = FlatRIDoSize(flat, avail, static_cast<uint32_t>(version));
    // The body leaves out the first two bytes, so a size of 12 gives 10; every negative size
    // becomes -1.
    return size < 0 ? -1 : size - 2;
}

void InstallObjectIdServices() {
    GetTDServices().flatRIDoSize = RIDoFlatSize;
}
