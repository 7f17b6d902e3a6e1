// The built-in type table for the life of the object: Make builds it when
// there is none, and the object disposes of the table it built, so that a
// later test finds the table as this one did.
#pragma once

#include "manager/report/MgErr.h"
#include "typedesc/builtin/TDTable.h"

class BuiltInTableScope {
public:
    BuiltInTableScope() = default;
    ~BuiltInTableScope() {
        if (m_built)
            DisposeTDTable();
    }
    BuiltInTableScope(BuiltInTableScope const&) = delete;
    BuiltInTableScope& operator=(BuiltInTableScope const&) = delete;

    // 0 when the table is there already, else InitTDTable's result.
    MgErr Make() {
        if (IsTDTableAllocated())
            return mgNoErr;
        m_built = true;
        return InitTDTable();
    }

private:
    bool m_built = false;
};
