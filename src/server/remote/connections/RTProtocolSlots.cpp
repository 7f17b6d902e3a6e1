/*
 * Keeps two values for later use, each owned by its slot: a data block filled with its type's
 * defaults, and a copy of a path.
 */
#include "server/remote/connections/RTProtocolSlots.h"

#include "data/core/DefaultData.h"
#include "manager/path/PathManager.h"

MgErr RTPendingValue::Set(TDR const& type, int32_t index, int32_t count, int32_t flag, int32_t flag2) {
    if (type.IsEmpty() || count <= 0 || index < 0 || flag == 0)
        return mgArgErr;
    // Refused arguments return above and leave the held value alone; a later failure leaves the
    // slot empty.
    Clear();
    int32_t const size = type.DataSizeCore(0);
    DSHandle const data = DSNewHClr(static_cast<uint32_t>(size > 0 ? size : 0));
    if (!data)
        return mFullErr;
    if (MgErr const err = InflateDefDataTDR(type, *data)) {
        // Only the handle is freed; m_data is still null, so Clear will not deflate this block.
        DSDisposeHandle(data);
        return err;
    }
    m_data = data;
    m_type = type;
    m_index = index;
    m_count = count;
    m_flags[0] = flag;
    m_flags[1] = flag2;
    return mgNoErr;
}

void RTPendingValue::ReadBack(int32_t* index, int32_t* count, int32_t* flag, int32_t* flag2) const {
    *index = m_index;
    *count = m_count;
    *flag = m_flags[0];
    *flag2 = m_flags[1];
}

void RTPendingValue::Clear() {
    if (m_data) {
        // Needs the old type, so it runs before m_type is reset.
        DeflateDataTDR(m_type, *m_data);
        DSDisposeHandle(m_data);
        m_data = nullptr;
    }
    m_type = gNullTD;
    m_index = -1;
    m_count = 0;
    m_flags[0] = m_flags[1] = 0;
}

MgErr RTPathSlot::Set(Path_t** path) {
    Clear();
    if (!path)
        return mgNoErr;
    // The local variable receives the duplicate, and the caller keeps its own path.
    Path_t** copy = path;
    if (MgErr const err = FPathToPath(&copy))
        return err;
    m_path = copy;
    return mgNoErr;
}

void RTPathSlot::Clear() {
    if (m_path)
        FDestroyPath(&m_path);
}
