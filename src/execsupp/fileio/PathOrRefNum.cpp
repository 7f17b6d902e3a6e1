/*
 * Settles both forms of the argument in the constructor, so that callers check one error and then
 * use one refnum.
 */
#include "execsupp/fileio/PathOrRefNum.h"

#include "execsupp/fileio/FileOpen.h"

PathOrRefNum::PathOrRefNum(uintptr_t refnumOrPath, int32_t pathFlag, int16_t openMode, int16_t access,
                           uint32_t* refnumOut) {
    if (pathFlag) {
        m_error = FPOpenFilePrim(reinterpret_cast<Path_t**>(refnumOrPath), openMode, access, &m_refnum);
        // A failed open leaves nothing to close, and a refnum handed out is the caller's to close.
        m_closeAtEnd = !refnumOut && !m_error;
    } else {
        m_refnum = static_cast<uint32_t>(refnumOrPath);
        if (!FIsARefNum(m_refnum))
            m_error = mgArgErr;
    }
    if (refnumOut)
        *refnumOut = m_error ? 0 : m_refnum;
}

PathOrRefNum::~PathOrRefNum() {
    if (m_closeAtEnd)
        RTFPClose(m_refnum);
}
