/*
 * Turns a parsed node tree into one interned descriptor by recursion. Build starts Make on the
 * root; Make picks a method by node kind, and the composite ones call Make again for their
 * elements before using them. Results travel up as a Part, whose shared flag decides whether a
 * parent may change the descriptor or must use it as it is. The first failure stores its line and
 * message through m_error, and false then passes up unchanged.
 */
#include "typedesc/builtin/TDNotationBuilder.h"

#include <cstring>
#include <utility>

#include "manager/text/StringCPStr.h"
#include "typedesc/builtin/TDNotationRefnums.h"
#include "typedesc/builtin/TDNotationScalars.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/container/TDBlockHandles.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/container/TDFunctionHandles.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDTypedef.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/string/TDStringBase.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

// Past the end of a list: CPStrList::Insert appends.
constexpr int kAppend = 0x7FFFFFFF;
constexpr uint32_t kUserDefinedTagType = 5;

// The writable handle on a private part.
TDW Writable(TDNotationBuilder::Part const& part) {
    return TDW(part.handle.GetTDImpPtr(), 1);
}

// A Pascal string of the text; false when it is longer than 255 bytes.
bool ToPStr(std::string const& text, unsigned char (&out)[256]) {
    // The length has to fit the single byte out[0], hence the limit of 255.
    if (text.size() > 255)
        return false;
    out[0] = static_cast<unsigned char>(text.size());
    std::memcpy(out + 1, text.data(), text.size());
    return true;
}

}  // namespace

TDNotationBuilder::TDNotationBuilder(EntryLookup lookup, AllocationHook onAllocation)
    : m_lookup(std::move(lookup)), m_onAllocation(std::move(onAllocation)) {}

bool TDNotationBuilder::Build(TDNotationNode const& node, TDR* result, TDNotationError* error) {
    // Fail writes through this pointer, so Make and its helpers may run only under a Build call,
    // with error non-null.
    m_error = error;
    *error = TDNotationError();
    Part part;
    if (!Make(node, &part))
        return false;
    // A shared part is handed back as it stands, with no check-in and no hook call; a null node
    // arrives here too and gives an empty result with true.
    if (part.shared) {
        *result = part.handle;
        return true;
    }
    if (m_onAllocation)
        m_onAllocation();
    *result = TDR(Writable(part));
    return !result->IsEmpty() || Fail(node, "the descriptor could not be checked in");
}

bool TDNotationBuilder::Fail(TDNotationNode const& node, std::string message) {
    m_error->line = node.line;
    m_error->message = std::move(message);
    return false;
}

bool TDNotationBuilder::Make(TDNotationNode const& node, Part* part) {
    *part = Part();
    if (node.kind == TDNotationKind::kNull) {
        // Null counts as shared with an empty handle, so callers that need a type must test
        // IsEmpty themselves.
        part->shared = true;
        return true;
    }
    if (node.kind == TDNotationKind::kEntry)
        return MakeEntry(node, part);
    // Null and entry nodes have returned by now, so the hook runs once for each node that reaches
    // this point. Cluster {#3, Int32} gives three calls in all: the cluster, the Int32, and the
    // check-in in Build.
    if (m_onAllocation)
        m_onAllocation();
    switch (node.kind) {
        case TDNotationKind::kScalar:
            return MakeScalar(node, part) && Named(node, part);
        case TDNotationKind::kEnum:
        case TDNotationKind::kUnits:
            return MakeScalar(node, part) && MakeNumericAttribute(node, part) && Named(node, part);
        case TDNotationKind::kCluster:
            return MakeCluster(node, part) && Named(node, part);
        case TDNotationKind::kFunction:
            // A function leaves the switch without Named, so a name on the node is not applied;
            // the emptiness test after the switch serves this case alone.
            part->handle = TDWFunction();
            break;
        case TDNotationKind::kArray:
        case TDNotationKind::kSubArray:
            return MakeArray(node, part) && Named(node, part);
        case TDNotationKind::kBlock: {
            TDWBlock block;
            if (block.SetSize(static_cast<uint32_t>(node.number)))
                return Fail(node, "the block size cannot be set");
            part->handle = block;
            return Named(node, part);
        }
        case TDNotationKind::kWaveform:
        case TDNotationKind::kOldWaveform:
            return MakeWaveform(node, part) && Named(node, part);
        case TDNotationKind::kTag:
            return MakeTag(node, part) && Named(node, part);
        case TDNotationKind::kRefnum:
            return MakeRefnum(node, part) && Named(node, part);
        case TDNotationKind::kTypedef:
            return MakeTypedef(node, part);
        default:
            return Fail(node, "no such type");
    }
    return !part->handle.IsEmpty() || Fail(node, "the descriptor could not be made");
}

bool TDNotationBuilder::Named(TDNotationNode const& node, Part* part) {
    // MakeArray, MakeTag and others return true without looking at the handle they made, so this
    // test is what reports their failures.
    if (part->handle.IsEmpty())
        return Fail(node, "the descriptor could not be made");
    if (!node.name)
        return true;
    TDW w = Writable(*part);
    return !w.SetName(node.name->c_str()) || Fail(node, "the name cannot be set");
}

bool TDNotationBuilder::MakeScalar(TDNotationNode const& node, Part* part) {
    part->handle = MakeTDNotationScalar(node.word, node.size ? *node.size : kTDUnboundedSize);
    return !part->handle.IsEmpty() || Fail(node, "no scalar '" + node.word + "'");
}

bool TDNotationBuilder::MakeNumericAttribute(TDNotationNode const& node, Part* part) {
    // The typed handle is put on the same implementation that part->handle holds, so an attribute
    // set through it needs no assignment back to the part. An empty one means the scalar cannot
    // carry the attribute.
    TDWBasicNumeric numeric(part->handle.GetTDImpPtr(), 1);
    if (numeric.IsEmpty())
        return Fail(node, "'" + node.word + "' carries no " + (node.kind == TDNotationKind::kEnum ? "enum" : "units"));
    if (node.kind == TDNotationKind::kEnum) {
        TDWEnum items;
        for (std::string const& item : node.items)
            if (items.AppendString(item.c_str()))
                return Fail(node, "the enum item \"" + item + "\" cannot be appended");
        // A null implementation pointer after interning means that it failed, and SetEnum is then
        // not called.
        TDREnum const interned(items);
        return (interned.GetEnumImpPtr() && !numeric.SetEnum(interned)) ||
               Fail(node, "'" + node.word + "' cannot carry the enum");
    }
    TDWUnits units;
    for (auto const& [base, exponent] : node.units)
        if (units.SetUnit(base, exponent))
            return Fail(node, "the unit (" + std::to_string(base) + ", " + std::to_string(exponent) +
                                  ") cannot be set");
    TDRUnits const interned(units);
    return (interned.GetUnitsImpPtr() && !numeric.SetUnits(interned)) ||
           Fail(node, "'" + node.word + "' cannot carry the units");
}

bool TDNotationBuilder::MakeCluster(TDNotationNode const& node, Part* part) {
    TDWCluster cluster;
    for (TDNotationNode const& elt : node.elements) {
        Part made;
        if (!Make(elt, &made))
            return false;
        bool appended = false;
        // A shared element is appended as the very descriptor of its entry, while a private one
        // goes in through its writable handle. A null element is shared and empty, so it fails
        // here.
        if (made.shared)
            appended = !made.handle.IsEmpty() && !cluster.AppendEltTD(made.handle);
        else
            appended = &(cluster << Writable(made)) == &cluster;
        if (!appended)
            return Fail(elt, "the element cannot be appended");
    }
    part->handle = cluster;
    return true;
}

bool TDNotationBuilder::MakeArray(TDNotationNode const& node, Part* part) {
    Part elt;
    if (!Make(node.elements.front(), &elt))
        return false;
    if (elt.handle.IsEmpty())
        return Fail(node.elements.front(), "an array of nothing");
    TDR const handed(elt.handle.GetTDImpPtr(), 1);
    if (node.kind == TDNotationKind::kArray)
        part->handle = TDWArray(node.number, handed, nullptr);
    else
        part->handle = TDWSubArray(node.number, handed, nullptr);
    return true;
}

bool TDNotationBuilder::MakeWaveform(TDNotationNode const& node, Part* part) {
    TDNotationNode const& samples = node.elements.front();
    // Only a bare scalar word is accepted; with a name, a size or another kind the handle stays
    // empty from the reset in Make and the call fails. The samples node does not go through Make,
    // so it triggers no hook call.
    if (samples.kind == TDNotationKind::kScalar && !samples.name && !samples.size)
        part->handle = MakeTDNotationWaveform(samples.word, node.kind == TDNotationKind::kOldWaveform);
    return !part->handle.IsEmpty() || Fail(samples, "no waveform of these samples");
}

bool TDNotationBuilder::MakeTag(TDNotationNode const& node, Part* part) {
    bool const userDefined = node.className || node.nullClass;
    if (!userDefined) {
        part->handle = TDWTag(static_cast<uint32_t>(node.number), nullptr);
        return true;
    }
    if (node.number != static_cast<int32_t>(kUserDefinedTagType))
        return Fail(node, "only tag type 5 takes a class");
    unsigned char className[256];
    if (node.className && !ToPStr(*node.className, className))
        return Fail(node, "a class longer than 255 bytes");
    part->handle = TDWUserDefinedTag(node.className ? className : nullptr);
    return true;
}

bool TDNotationBuilder::MakeRefnum(TDNotationNode const& node, Part* part) {
    TDR type;
    if (node.hasType) {
        Part made;
        if (!Make(node.elements.front(), &made))
            return false;
        type = made.handle;
    }
    TDW refnum;
    std::string message;
    if (!MakeTDNotationRefnum(node, type, &refnum, &message))
        return Fail(node, message);
    part->handle = refnum;
    return true;
}

bool TDNotationBuilder::MakeTypedef(TDNotationNode const& node, Part* part) {
    TDNotationNode const& inner = node.elements.front();
    // The typedef is an attribute of the inner type rather than a wrapper, so the inner type is
    // built straight into this part, with its own name already set.
    if (!Make(inner, part))
        return false;
    if (part->handle.IsEmpty())
        return Fail(inner, "a typedef of nothing");
    // The typedef must not land on an entry's own descriptor, so a writable handle is made from it
    // and the part becomes private.
    if (part->shared) {
        part->handle = TDW(part->handle);
        part->shared = false;
    }
    CPStrList path;
    for (std::string const& component : node.items) {
        unsigned char p[256];
        if (!ToPStr(component, p))
            return Fail(node, "a path component longer than 255 bytes");
        if (path.Insert(p, kAppend))
            return Fail(node, "the typedef path cannot be made");
    }
    TDRTypedef const typedefAttr(path, 0);
    TDW w = Writable(*part);
    return (typedefAttr.GetTypedefImpPtr() && !w.SetTypedef(typedefAttr)) ||
           Fail(node, "the typedef cannot be set");
}

bool TDNotationBuilder::MakeEntry(TDNotationNode const& node, Part* part) {
    TDR entry;
    if (!m_lookup || !m_lookup(node.number, &entry))
        return Fail(node, "entry " + std::to_string(node.number) + " is not written yet");
    part->handle = entry;
    part->shared = true;
    // A plain #3 keeps the shared descriptor; #3 with a name goes on to a private one, since the
    // name would otherwise be set on the entry itself.
    if (!node.name)
        return true;
    // Make calls this method ahead of its own hook call, so the new descriptor is announced here.
    if (m_onAllocation)
        m_onAllocation();
    part->handle = TDW(entry);
    part->shared = false;
    return Named(node, part);
}
