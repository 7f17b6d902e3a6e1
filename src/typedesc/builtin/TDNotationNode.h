// A type written in the descriptor notation, as its reader parses it: one
// node per type, with what each kind of type carries. The builder makes a
// descriptor of it; a node knows nothing of descriptors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class TDNotationKind : uint8_t {
    kScalar,       // word (String, Path, Pict, SubString may carry size)
    kEnum,         // word, items
    kUnits,        // word, units
    kCluster,      // elements
    kFunction,     // no elements
    kArray,        // number dimensions, elements[0] the element
    kSubArray,     // the same
    kBlock,        // number bytes
    kWaveform,     // elements[0] the samples
    kOldWaveform,  // the same
    kTag,          // number the tag type; class clause for user-defined tags
    kRefnum,       // number the kind; the clauses
    kNull,
    kEntry,        // number the entry
    kTypedef,      // items the path, elements[0] the type
};

struct TDNotationNode {
    TDNotationKind kind = TDNotationKind::kNull;
    // The line the node starts on.
    int32_t line = 0;
    std::string word;
    std::optional<std::string> name;
    int32_t number = 0;
    std::optional<uint32_t> size;
    std::vector<std::string> items;
    std::vector<std::pair<int32_t, int16_t>> units;
    std::vector<TDNotationNode> elements;

    // Refnum and tag clauses.
    std::optional<std::string> userKind;
    std::optional<std::string> assembly;
    bool coreLibraryAssembly = false;
    std::optional<uint32_t> classId;
    std::optional<std::string> className;
    bool nullClass = false;
    bool noInterface = false;
    // The {TYPE} clause of a refnum, in elements[0].
    bool hasType = false;
};

struct TDNotationEntry {
    int32_t number = 0;
    int32_t line = 0;
    TDNotationNode type;
};

struct TDNotationSection {
    std::string name;
    int32_t line = 0;
    std::vector<TDNotationEntry> entries;
};

// What went wrong, and on which line of the text (1 for the first).
struct TDNotationError {
    int32_t line = 0;
    std::string message;
};
