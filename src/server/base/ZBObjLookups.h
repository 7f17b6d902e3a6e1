// Queries of the object class table. Each takes a class id (through the
// class-id map) or a row and walks the parent chain from that row; a
// selector is tested against [base, base + count) with signed comparisons
// and the first row that holds it wins. A negative row or one past the
// table ends the walk with "not found".
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"
#include "server/base/ZBObjRecords.h"
#include "typedesc/core/descriptor/TDHandles.h"

// A chain of properties: each selector but the last names a property whose
// datum is an object reference, in whose class the next one is looked up.
struct PropList {
    int32_t count;
    int32_t selectors[1];
};

ZBPropInfo const* FindPropInfo(int32_t row, int32_t selector);
ZBMethInfo const* FindMethInfo(int32_t row, int32_t selector);
// With a non-empty list, the descriptor of its last selector.
ZBPropInfo const* FindPropInfoByClassId(int32_t classId, int32_t selector, PropList const* list);
ZBMethInfo const* FindMethInfoByClassId(int32_t classId, int32_t selector);
// The list's last selector, *row moved to the class of the next-to-last
// property's reference; -1 for an empty list or a missing link.
int32_t ResolvePropList(int32_t* row, PropList const* list);

// The class's refnum type, the property's type and the method's parameter
// type (index 0 the return value); the null type when there is none.
TDR GetClassRefnumTD(int32_t classId);
TDR GetPropTD(int32_t classId, int32_t selector, PropList const* list);
TDR GetMethParamTD(int32_t classId, int32_t selector, int32_t index);

// The flags share a bit with the mask; a list is tested link by link.
bool ZBPropTestFlag(int32_t classId, int32_t selector, PropList const* list, uint64_t mask);
bool PropTestFlags(int32_t classId, int32_t selector, PropList const* list, uint32_t hiMask, uint32_t loMask);
bool MethTestFlags(int32_t classId, int32_t selector, uint32_t hiMask, uint32_t loMask);

// b's row is on a's parent chain, a included.
bool ObjTableIdxIsA(int32_t a, int32_t b);
// The class id of the row's refnum type; 0 for no row or no type.
int32_t ZBObjClassIdOfRow(int32_t row);
// The parent's class id; 0 for a root or unknown class.
int32_t ZBObjClassParentId(int32_t classId);
// The row of the class defining the member, its name in out; -1 when not
// found (out then empty).
int32_t FindPropClassName(int32_t classId, int32_t selector, PropList const* list, PStr out);
int32_t FindMethOwnerClass(int32_t classId, int32_t selector, PStr out);
// *isProperty becomes 1 for a property, 0 for a method, unchanged when no
// row on the chain holds the selector; 1 when the row is negative, else 0.
int32_t SelectorIsProperty(int32_t row, int32_t selector, int32_t* isProperty);

// Table-order searches without inheritance; a hole counts as not found.
ZBPropInfo const* FindPropInfoAnyClass(int32_t selector);
void GetSelectorClassTD(TDR* out, int32_t selector, bool isProperty);
int32_t ClassIdOfProperty(int32_t selector);
// -1 when no class has that name.
int32_t ClassIdByName(char const* name);
void GetObjClassPName(PStr out, int32_t row);
