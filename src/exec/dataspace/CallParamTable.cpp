#include "exec/dataspace/CallParamTable.h"

#include "exec/sched/CodeProcBoundary.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"

uint32_t ConnectorPane::SizeFlags(int32_t t) const {
    return TerminalSizeFlags(Type(t).DataSizeCore(0));
}

int32_t ConnectorPane::OtherPartner(int32_t t) const {
    uint16_t const flags = Flags(t);
    if (!(flags & kConnInPlace))
        return -1;
    int32_t const partner = flags & kConnPartnerMask;
    return partner == t ? -1 : partner;
}

bool ConnectorPane::NamedAsPartner(int32_t t) const {
    for (int32_t u = 0, n = Count(); u < n; ++u)
        if (u != t && OtherPartner(u) == t)
            return true;
    return false;
}

MgErr BuildCallParamTable(ParamTableTerminal* entries, TDR const& conPane) {
    return CodeProcBoundary("BuildCallParamTable", bogusError, [&]() -> MgErr {
        ConnectorPane const pane(conPane);
        if (!entries || !pane.IsFunction())
            return mgArgErr;
        for (int32_t t = 0, n = pane.Count(); t < n; ++t) {
            ParamTableTerminal& entry = entries[t];
            if (!entry.flags)
                continue;
            uint16_t const flags = pane.Flags(t);
            if (flags & kConnFlag100)
                entry.flags = kTermFlag100;
            else if (flags & kConnFlag200)
                entry.flags = kTermGoesBack;
            else
                entry.flags = (pane.NamedAsPartner(t) ? kTermGoesBack : kTermComesIn) | pane.SizeFlags(t);
        }
        return mgNoErr;
    });
}

MgErr CopyTerminalsIn(DSHeader* callee, ParamTable* caller) {
    return CodeProcBoundary("CopyTerminalsIn", bogusError, [&]() -> MgErr {
        if (!callee || !caller)
            return mgArgErr;
        DCOList const controls = DSDCOList(callee, 4);
        for (int32_t i = 0; i < controls.count; ++i) {
            DCORecord* const record = DCOAt(callee, controls.Index(i));
            if (!record || record->terminal < 0)
                continue;
            int32_t const partner = DCOOtherPartner(record);
            ParamTableTerminal const* const from = TableTerminal(caller, partner >= 0 ? partner : record->terminal);
            void* const to = DCOHome(callee, record);
            if (!from->flags || !from->value || !to)
                continue;
            if (MgErr const err = CopyDCOValue(callee, record, from->value, to))
                return err;
        }
        return mgNoErr;
    });
}
