/*
 * Reads a counted list of records out of a tail and adds to the mapping those whose remote
 * reference is new to it, each converted by ListedObjRefInfo.
 */
#include "server/remote/paneldata/ListedObjRefs.h"

#include "manager/numeric/ByteOrder.h"
#include "server/panel/RZBObjectReferenceMapping.h"

ZBObjReferenceInfo ListedObjRefInfo(DDOAttrCallRecord const& r, DataSpace* ds) {
    ZBObjReferenceInfo info{};
    info.local = r.field[0];
    info.remote = r.field[1];
    info.dataSpace = ds;
    // Fields 3, 4 and 5 become the three words; field 2 is not carried over.
    for (int32_t i = 0; i < 3; ++i)
        info.words[i] = static_cast<int32_t>(r.field[3 + i]);
    info.zero = static_cast<int32_t>(r.field[6]);
    info.kind = static_cast<int32_t>(r.field[7]);
    return info;
}

bool AddListedObjRefs(uint8_t const* tail, int32_t tailSize, uint32_t at, RZBObjectReferenceMapping& mapping,
                      std::function<DataSpace*(DDOAttrCallRecord const&)> const& dataSpaceOf) {
    // tailSize is tested first, so that tailSize - 4 is not negative when cast to unsigned.
    if (!tail || tailSize < 4 || at > static_cast<uint32_t>(tailSize - 4))
        return true;
    uint8_t const* cursor = tail + at;
    int32_t remaining = tailSize - static_cast<int32_t>(at) - 4;
    int32_t const count = GetALong(cursor);
    cursor += 4;
    // Dividing the room avoids the overflow that count * 32 could have: 70 bytes left allow 2
    // records. It also guarantees that no read in the loop runs short.
    if (count < 0 || count > remaining / kDDOAttrCallSize)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        DDOAttrCallRecord record{};
        cursor = UnflattenDDOAttrCall(cursor, remaining, &record);
        remaining -= kDDOAttrCallSize;
        if (mapping.GetByRemote(record.field[1], nullptr) == 0)
            continue;
        if (DataSpace* const ds = dataSpaceOf(record))
            mapping.Add(ListedObjRefInfo(record, ds));
    }
    return true;
}
