// Makes descriptors of the nodes the notation reader gives, through the
// handle constructors: writable handles bottom-up, elements appended in
// order, attributes interned and set before the whole is checked in. A #k
// node is the very descriptor of entry k, which the caller's look-up gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "typedesc/builtin/TDNotationNode.h"
#include "typedesc/core/descriptor/TDHandles.h"

class TDNotationBuilder {
public:
    // Whether entry k is written, and its descriptor in *entry.
    using EntryLookup = std::function<bool(int32_t k, TDR* entry)>;
    // Called before each descriptor the builder makes (allocation faults
    // are injected through it).
    using AllocationHook = std::function<void()>;

    explicit TDNotationBuilder(EntryLookup lookup, AllocationHook onAllocation = {});

    // The interned descriptor of the node (null for null) in *result; false
    // with *error naming the line when it cannot be built.
    bool Build(TDNotationNode const& node, TDR* result, TDNotationError* error);

    // A descriptor under construction: private, or shared (an entry's own
    // descriptor, never changed).
    struct Part {
        TDR handle;
        bool shared = false;
    };

private:
    bool Make(TDNotationNode const& node, Part* part);
    bool MakeScalar(TDNotationNode const& node, Part* part);
    bool MakeNumericAttribute(TDNotationNode const& node, Part* part);
    bool MakeCluster(TDNotationNode const& node, Part* part);
    bool MakeArray(TDNotationNode const& node, Part* part);
    bool MakeWaveform(TDNotationNode const& node, Part* part);
    bool MakeTag(TDNotationNode const& node, Part* part);
    bool MakeRefnum(TDNotationNode const& node, Part* part);
    bool MakeTypedef(TDNotationNode const& node, Part* part);
    bool MakeEntry(TDNotationNode const& node, Part* part);
    bool Named(TDNotationNode const& node, Part* part);
    bool Fail(TDNotationNode const& node, std::string message);

    EntryLookup m_lookup;
    AllocationHook m_onAllocation;
    TDNotationError* m_error = nullptr;
};
