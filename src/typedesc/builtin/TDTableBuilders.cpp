#include "typedesc/builtin/TDTableBuilders.h"

#include "manager/report/DebugStream.h"
#include "typedesc/builtin/TDNotationReader.h"

static const char _rcsid_[] = "";

namespace {

MgErr Report(TDTableBuilder const& builder, TDNotationError const& error) {
    DebugStream("typedesc/TDTable", __LINE__, _rcsid_, kDWarn)
        << builder.name << ": line " << error.line << ": " << error.message.c_str();
    return bogusError;
}

}  // namespace

MgErr RunTDTableBuilder(TDTableBuilder const& builder, std::string_view text, TDTableTarget* target,
                        TDNotationBuilder::AllocationHook const& onAllocation) {
    TDNotationSection section;
    TDNotationError error;
    if (!ReadTDNotationSection(text, builder.name, &section, &error))
        return Report(builder, error);
    TDNotationBuilder make(
        [target](int32_t k, TDR* entry) {
            if (k < 0 || k >= kTDTableSize || !target->mainWritten[static_cast<size_t>(k)])
                return false;
            *entry = target->main[k];
            return true;
        },
        onAllocation);
    int32_t const size = builder.events ? kEventTDTableSize : kTDTableSize;
    TDR* const slots = builder.events ? target->events : target->main;
    for (TDNotationEntry const& entry : section.entries) {
        if (entry.number >= size)
            return Report(builder, {entry.line, "entry " + std::to_string(entry.number) + " is outside the table"});
        auto const index = static_cast<size_t>(entry.number);
        bool const written = builder.events ? target->eventsWritten[index] : target->mainWritten[index];
        if (written)
            return Report(builder, {entry.line, "entry " + std::to_string(entry.number) + " is written twice"});
        TDR built;
        if (!make.Build(entry.type, &built, &error))
            return Report(builder, error);
        slots[entry.number] = built;
        if (builder.events)
            target->eventsWritten[index] = true;
        else
            target->mainWritten[index] = true;
    }
    return mgNoErr;
}
