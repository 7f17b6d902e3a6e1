/*
 * Walks a value along its type descriptor and calls a visitor for the object references found in
 * it; ServerRetainObjRef is a visitor that registers them with the client's connection.
 * VisitAllObjRefs calls itself for cluster and array elements, passing visitor, context and
 * connection through unchanged, and the first error unwinds the whole walk. References visited
 * before that error stay registered.
 */
#include "server/tcp/server/TSObjRefWalk.h"

#include "data/core/ArraySizing.h"
#include "server/tcp/server/ServerConnection.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace {

constexpr TDTypeCode kClusterCode = 0x50;
constexpr TDTypeCode kArrayCode = 0x40;
constexpr TDTypeCode kRefnumTypeCode = 0x70;

struct RetainRow {
    uint16_t classId;
    TSRefKind kind;
};
constexpr RetainRow kRetainRows[] = {
    {2, kTSVIRefs}, {74, kTSProjRefs}, {91, kTSTargetRefs}, {1, kTSAppRefs}};

}  // namespace

MgErr VisitAllObjRefs(TDR const& type, void* data, TSObjRefVisitor visit, void* context, ConnInfo* conn,
                      int32_t typesOnly) {
    // Null data ends the walk unless typesOnly is set; in that mode the recursion goes on with
    // null addresses and follows the types alone.
    if (type.IsEmpty() || (!data && !typesOnly))
        return mgNoErr;
    switch (type.GetTypeCode()) {
    case kClusterCode: {
        TDRCluster const cluster(type.GetTDImpPtr());
        int32_t offset = 0;
        for (int32_t i = 0; i < cluster.GetNumElts(); ++i) {
            TDR const elt = cluster.GetEltTD(static_cast<uint32_t>(i));
            // Offsets follow the memory layout, padding included. After a first element of 1 byte
            // the offset is 1; for a next element aligned to 4 bytes it becomes 4, and after that
            // element's own 4 bytes it is 8.
            offset = elt.AlignDatumCore(offset, 0);
            void* const at = data ? static_cast<uint8_t*>(data) + offset : nullptr;
            if (MgErr const err = VisitAllObjRefs(elt, at, visit, context, conn, typesOnly))
                return err;
            offset += elt.DataSizeCore(0);
        }
        return mgNoErr;
    }
    case kArrayCode: {
        TDRArray const array(type.GetTDImpPtr(), 1);
        TDR const elt = array.GetEltTD();
        if (!data)
            return VisitAllObjRefs(elt, nullptr, visit, context, conn, typesOnly);
        DSHandle const h = *static_cast<DSHandle*>(data);
        // An array without a handle, or with an empty one, has no elements, which is not an error.
        if (!h || !*h)
            return mgNoErr;
        int32_t const dims = array.GetNumDims();
        int32_t const n = ArrayHandleEltCount(h, dims);
        if (n < 0)
            return bogusError;
        int32_t const size = elt.DataSizeCore(0);
        // The elements start after the array's header, whose size depends on the number of
        // dimensions and on the element type.
        uint8_t* p = *h + ArrayHeaderSize(elt, dims);
        for (int32_t i = 0; i < n; ++i, p += size)
            if (MgErr const err = VisitAllObjRefs(elt, p, visit, context, conn, typesOnly))
                return err;
        return mgNoErr;
    }
    case kRefnumTypeCode:
        if (!type.GetTDImpPtr()->IsZBObjRef())
            return mgNoErr;
        if (!data)
            return visit(nullptr, type, context, conn);
        // A refnum of 0 holds no reference and is skipped, so visitors that get data can count on
        // a nonzero value.
        return *static_cast<uint32_t*>(data) ? visit(data, type, context, conn) : MgErr{mgNoErr};
    default:
        return mgNoErr;
    }
}

MgErr ServerRetainObjRef(void* ref, TDR const& type, void*, ConnInfo* conn) {
    ServerConnection* const server = conn ? conn->ServerSide() : nullptr;
    if (!ref || !server)
        return mgArgErr;
    uint16_t const classId = TDRZBObjRefnum(type.GetTDImpPtr(), 1).GetClassId();
    // Classes without a row in kRetainRows stay object references: class 74 gives kTSProjRefs,
    // while class 5, which is not listed, keeps kTSObjRefs.
    TSRefKind kind = kTSObjRefs;
    for (RetainRow const& row : kRetainRows)
        if (row.classId == classId)
            kind = row.kind;
    return server->Retain(kind, *static_cast<uint32_t*>(ref));
}
