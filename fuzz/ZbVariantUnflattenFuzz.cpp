// Reads arbitrary bytes as one flattened variant. The first byte's low two
// bits pick the reader's version. A variant read flattens again at that
// version to the bytes its size counts, through the writer and the export
// alike (or fails alike); the export reads those bytes back (an application that is not
// known reads nothing) into a variant that flattens to the same bytes
// (but for variants inside data at the versions that write them as zeros,
// and sub-strings, which are written but not read).
#include <vector>

#include "TDTreeTests.h"
#include "ZBDataReaderFuzzSupport.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/variant/ZbVariant.h"
#include "manager/report/NativeBytes.h"
#include "manager/memory/OutputBuf.h"
#include "typedesc/core/flat/TDDataBlock.h"
#include "typedesc/core/flat/TDNesting.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The variant through a writer of the version: the bytes, with the size
// counted through the same writer first; the writer's error.
MgErr Written(ZbVariant const* variant, uint32_t version, Bytes* bytes) {
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    int32_t const size = VariantFlatSize(variant, &writer);
    int32_t const written = ZbVariantFlattenInternal(variant, &writer, 0);
    *bytes = TakeHandleBytes(out.GetHandle(true));
    if (MgErr const err = writer.GetError())
        return err;
    Check(size == written && static_cast<size_t>(written) == bytes->size());
    return mgNoErr;
}

// The variant through the export; a failure leaves no string.
MgErr Exported(ZbVariant* variant, uint32_t version, Bytes* bytes) {
    LStrHandle text = nullptr;
    MgErr const err = ZbVariantFlattenExp(variant, &text, version);
    Check(err ? !text : text != nullptr);
    if (text)
        bytes->assign((*text)->str, (*text)->str + (*text)->cnt);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

// Whether the variant may hold a sub-string, which is written with its text
// but read as nothing: in its type, in the variant it holds and in its
// attributes' values; variants inside other data are not walked (they may).
bool MayHoldSubString(ZbVariant const* v, uint32_t depth) {
    if (!v)
        return false;
    TDR const& td = v->GetType();
    if (depth > kMaxNestingDepth || HoldsTD(td, HasCode(0x3F)))
        return true;
    if (td.GetTypeCode() == 0x53) {
        if (v->GetData() && MayHoldSubString(zb::LoadNative<ZbVariant const*>(v->GetData()), depth + 1))
            return true;
    } else if (HoldsTD(td, HasCode(0x53))) {
        return true;
    }
    for (int32_t i = 0; i < v->AttributeCount(); ++i)
        if (MayHoldSubString(v->AttributeAt(i)->value, depth + 1))
            return true;
    return false;
}

void CheckRoundTrip(ZbVariant* variant, uint32_t version, size_t inputBytes) {
    // A type the reader takes but the writer does not (a pointer-to type in
    // a type list) fails both ways of writing alike.
    Bytes bytes;
    Bytes exported;
    MgErr const written = Written(variant, version, &bytes);
    Check(Exported(variant, version, &exported) == written);
    if (written)
        return;
    Check(exported == bytes);
    if (version == gZBVersion)
        Check(VariantFlatSize(variant, nullptr) == static_cast<int32_t>(bytes.size()));
    auto const size = static_cast<int32_t>(bytes.size());
    ZbVariant* none = nullptr;
    Check(ZbVariantUnFlattenExp(&none, size, bytes.data(), version, 1) == kNoSuchApplication && !none);
    // Up to 6.0 variants inside data (and the attributes' values) are
    // written as zeros but read in the OLE form: those do not read back.
    if (version <= kLastZeroVariantVersion &&
        (variant->AttributeCount() > 0 || HoldsTD(variant->GetType(), HasCode(0x53))))
        return;
    if (MayHoldSubString(variant, 0))
        return;
    ZbVariant* back = nullptr;
    MgErr const err = ZbVariantUnFlattenExp(&back, size, bytes.data(), version, 0);
    // The room a datum may take is counted against the bytes left, so a
    // form shorter than the input read may not hold it.
    if (err == kImplausibleDataSize && bytes.size() < inputBytes) {
        Check(!back);
        return;
    }
    Check(err == mgNoErr && back);
    Bytes again;
    Check(Written(back, version, &again) == mgNoErr && again == bytes);
    ZbVariantDestroy(back);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataReaderTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    uint32_t const version = kReaderVersions[data[0] & 3];
    ZbVariant* variant = nullptr;
    MgErr err = mgNoErr;
    {
        FuzzReader reader(data + 1, size - 1, version, kBigEndianizer);
        err = UnFlattenZbVariant(&*reader, &variant);
        if (variant)
            Check(variant->CheckSanity(0) == 1);
    }
    if (!err && variant)
        CheckRoundTrip(variant, version, size - 1);
    ZbVariantDestroy(variant);
    return 0;
}
