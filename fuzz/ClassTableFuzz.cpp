// Looks arbitrary 32-bit class ids, rows and selectors up in the object
// class table over the built-in type table. Input: groups of three
// big-endian words (class id, selector, a second id or row); every answer
// stays inside the table.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/base/ZBObjLookups.h"
#include "typedesc/builtin/TDTable.h"

namespace {

int32_t Word(uint8_t const* p) {
    return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
}

bool StartTable() {
    if (StartTypeDescTarget() != 0)
        return false;
    InstallClassIDMapServices();
    return InitTDTable() == mgNoErr;
}

bool InTable(int32_t row) {
    return row >= -1 && row < gNumZBObjs;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = StartTable();
    Check(started);
    for (size_t i = 0; i + 12 <= size; i += 12) {
        int32_t const id = Word(data + i);
        int32_t const selector = Word(data + i + 4);
        int32_t const other = Word(data + i + 8);
        Check(InTable(ClassIDToObjTableIdx(id)));
        FindPropInfoByClassId(id, selector, nullptr);
        FindMethInfoByClassId(id, selector);
        FindPropInfo(other, selector);
        FindMethInfo(other, selector);
        int32_t flag = 5;
        int32_t const r = SelectorIsProperty(other, selector, &flag);
        Check((r == 0 || r == 1) && (flag == 5 || flag == 0 || flag == 1));
        unsigned char name[256];
        Check(InTable(FindPropClassName(id, selector, nullptr, name)));
        Check(InTable(FindMethOwnerClass(id, selector, name)));
        GetPropTD(id, selector, nullptr);
        GetMethParamTD(id, selector, other);
        PropTestFlags(id, selector, nullptr, ~0u, ~0u);
        MethTestFlags(id, selector, ~0u, ~0u);
        ZBObjClassIsA(static_cast<uint16_t>(id), static_cast<uint16_t>(other));
        ObjTableIdxIsA(id, other);
        ZBObjClassParentId(id);
        IsNonProjectZBObjClass(static_cast<uint16_t>(id));
        ZBObjInfoIsControl(static_cast<uint16_t>(id));
        FindPropInfoAnyClass(selector);
        ClassIdOfProperty(selector);
        // A list of up to three selectors from the input.
        int32_t const count = static_cast<int32_t>(static_cast<uint32_t>(other) % 4);
        int32_t words[4] = {count, selector, id, other};
        auto const* const list = reinterpret_cast<PropList const*>(words);
        int32_t row = ClassIDToObjTableIdx(id);
        ResolvePropList(&row, list);
        Check(InTable(row));
        ZBPropTestFlag(id, selector, list, ~uint64_t{0});
    }
    return 0;
}
