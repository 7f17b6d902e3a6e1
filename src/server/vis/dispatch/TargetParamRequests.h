// Properties and methods of target references asked with parameter
// records: each record becomes a request value typed by the class's
// descriptor tables.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class PropMethOptions;
struct ZBObjParamRec;

// The property vector: *errCode and *errIndex (from 1) name the failing
// entry. A get without a descriptor has no datum to answer with: the
// entries before it run, and it fails with 53.
MgErr ZBTargetRefParamAttr(uint32_t ref, int32_t classId, ZBObjParamRec const* recs, int32_t n,
                           PropMethOptions const& options, int32_t* errCode, uint32_t* errIndex);
// The method of the selector; the records past its descriptor's are untyped.
MgErr ZBTargetRefParamMethod(uint32_t ref, int32_t classId, int32_t selector, ZBObjParamRec const* recs, int32_t n,
                             PropMethOptions const& options);
