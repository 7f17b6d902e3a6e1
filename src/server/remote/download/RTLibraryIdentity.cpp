#include "server/remote/download/RTLibraryIdentity.h"

#include "data/flatten/ZBDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "vi/LinkIdentity.h"

namespace {

constexpr uint32_t kLibraryFlatVersion = 0x08208002;

}  // namespace

MgErr RTReadLibraryIdentity(ZBContext* context, RTBlock const& flat, LinkIdentity* id, int32_t* end) {
    MemInputBuf input(flat.data, static_cast<uint32_t>(flat.size));
    ZBDataReader reader(&input, kLibraryFlatVersion, context, 0, kBigEndianizer);
    MgErr err = mgNoErr;
    *id = LinkIdentity(&err, &reader, nullptr, context);
    if (!err && end)
        *end = static_cast<int32_t>(reader.GetPosition());
    return err;
}
