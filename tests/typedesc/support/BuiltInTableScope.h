// The built-in type table as it was when the object was made: one built while
// the object lives (by Make, or by a start-up step the test runs) is disposed
// of when it goes, so that a later test finds the table as this one did.
#pragma once

#include "manager/report/MgErr.h"
#include "typedesc/builtin/TDTable.h"

class BuiltInTableScope {
public:
    BuiltInTableScope() : m_there(IsTDTableAllocated()) {}
    ~BuiltInTableScope() {
        if (!m_there && IsTDTableAllocated())
            DisposeTDTable();
    }
    BuiltInTableScope(BuiltInTableScope const&) = delete;
    BuiltInTableScope& operator=(BuiltInTableScope const&) = delete;

    // Builds the table when there is none: InitTDTable's result, else 0.
    static MgErr Make() { return IsTDTableAllocated() ? MgErr{mgNoErr} : InitTDTable(); }

private:
    bool m_there;
};
