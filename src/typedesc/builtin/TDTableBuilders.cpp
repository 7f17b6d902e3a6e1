#include "typedesc/builtin/TDTableBuilders.h"

#include <utility>
#include <vector>

#include "manager/report/DebugStream.h"
#include "typedesc/builtin/TDNotationReader.h"
#include "typedesc/container/TDArray.h"

static const char _rcsid_[] = "";

namespace {

MgErr Report(TDTableBuilder const& builder, TDNotationError const& error) {
    DebugStream("typedesc/TDTable", __LINE__, _rcsid_, kDWarn)
        << builder.name << ": line " << error.line << ": " << error.message.c_str();
    return bogusError;
}

// The common event record's fields, unnamed: nine Int32, two UInt32, one
// Int32, put before the slot's own.
bool LeadWithEventDFields(TDNotationNode* slot) {
    if (slot->kind != TDNotationKind::kCluster)
        return false;
    std::vector<TDNotationNode> fields(12);
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i].kind = TDNotationKind::kScalar;
        fields[i].line = slot->line;
        fields[i].word = i == 9 || i == 10 ? "UInt32" : "Int32";
    }
    slot->elements.insert(slot->elements.begin(), fields.begin(), fields.end());
    return true;
}

}  // namespace

MgErr FillMatrixNames() {
    static unsigned char const kLibrary[] = "\x0f" "QL_Matrix.zblib";
    static unsigned char const kReal[] = "\x0e" "RealMatrix.ctl";
    static unsigned char const kComplex[] = "\x11" "ComplexMatrix.ctl";
    for (auto [list, name] : {std::pair{&gRealMatrixName, kReal}, {&gComplexMatrixName, kComplex}}) {
        for (unsigned char const* part : {kLibrary, name})
            if (MgErr err = list->Insert(part, 0x7FFFFFFF))
                return err;
    }
    return mgNoErr;
}

MgErr RunTDTableBuilder(TDTableBuilder const& builder, std::string_view text, TDTableTarget* target,
                        TDNotationBuilder::AllocationHook const& onAllocation) {
    TDNotationSection section;
    TDNotationError error;
    if (!ReadTDNotationSection(text, builder.name, &section, &error))
        return Report(builder, error);
    if (builder.prepare)
        if (MgErr err = builder.prepare())
            return err;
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
        TDNotationNode type = entry.type;
        if (builder.events && !LeadWithEventDFields(&type))
            return Report(builder, {entry.line, "event slot " + std::to_string(entry.number) + " is no cluster"});
        TDR built;
        if (!make.Build(type, &built, &error))
            return Report(builder, error);
        slots[entry.number] = built;
        if (builder.events)
            target->eventsWritten[index] = true;
        else
            target->mainWritten[index] = true;
    }
    return mgNoErr;
}
