/*
 * Turns each row of the ability table into its own class at compile time and creates abilities by
 * kind number. CountOf sizes the row, Column splits its parameters into parallel arrays, and
 * XNodeAbility hands those arrays out through GetParamInfo. NewXNodeAbility picks the creating
 * function from kMakers, an array indexed like the table. The functions ending in TD supply
 * parameter types that the table refers to by address.
 */
#include "xstuff/GAbilityXNode.h"

#include <array>
#include <utility>

#include "typedesc/builtin/TDTable.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"
#include "xstuff/GAbilityXNodeTable.h"

namespace {

// The string list of the display names; kind k is its entry k - 2.
constexpr int32_t kDisplayNames = 33453;
constexpr int32_t kFirstDisplayKind = 3;

// The built-in entries of the object reference types of classes "ZIdev",
// "Project" and "TopLevelDiagram".
constexpr int32_t kZIdevRefEntry = 506;
constexpr int32_t kProjectRefEntry = 511;
constexpr int32_t kDiagramRefEntry = 197;

// Counts up to the first null name. The bound is tested first because a full row has no null to
// stop at: Help (kind 24) fills all 8 slots, while Initialize (kind 29) gives 1.
constexpr int32_t CountOf(XNodeAbilityRow const& row) {
    int32_t n = 0;
    while (n < kMaxXNodeParams && row.params[n].name)
        ++n;
    return n;
}

// One column of the row's parameters.
template <size_t N, class Field>
constexpr auto Column(XNodeAbilityRow const& row, Field XNodeParam::*field) {
    std::array<std::remove_const_t<Field>, N> column{};
    for (size_t i = 0; i < N; ++i)
        column[i] = row.params[i].*field;
    return column;
}

// The ability of kind K, from its row of the table.
template <int32_t K>
class XNodeAbility final : public ZIdevGAbility {
    // Kind 4 reads row 0 and kind 51 row 47; as this is constexpr, an index outside the table
    // fails to compile.
    static constexpr XNodeAbilityRow const& kRow = xnodetable::kRows[K - GAbility::kFirstZIdev];
    static constexpr size_t kCount = static_cast<size_t>(CountOf(kRow));

public:
    XNodeAbility()
        : ZIdevGAbility(m_name, kRow.flags, static_cast<GAbility::GAEnum>(K), m_templateName, kDisplayNames,
                        kFirstDisplayKind) {}

    void GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                      EGAParamKindEnum const*& kinds, TDR*& types) const override {
        count = static_cast<int32_t>(kCount);
        names = m_paramNames.data();
        directions = m_paramDirections.data();
        kinds = m_paramKinds.data();
        // The types are built afresh in a new[] array on every call, which passes to the caller,
        // while the other three pointers lead to static arrays. A state or data parameter has no
        // type function and keeps its default TDR.
        types = new TDR[kCount];
        for (size_t i = 0; i < kCount; ++i)
            if (kRow.params[i].type)
                types[i] = kRow.params[i].type();
    }

    static constexpr char const* m_name = kRow.name;
    static constexpr char const* m_templateName = kRow.templateName;
    // Not constexpr, because names points to non-const elements; constinit still has the array
    // filled before any code runs.
    static constinit inline std::array<char const*, kCount> m_paramNames = Column<kCount>(kRow, &XNodeParam::name);
    static constexpr std::array<EGADirectionEnum, kCount> m_paramDirections =
        Column<kCount>(kRow, &XNodeParam::direction);
    static constexpr std::array<EGAParamKindEnum, kCount> m_paramKinds = Column<kCount>(kRow, &XNodeParam::kind);
};

template <int32_t K>
ImplGAbility* Make() {
    return new XNodeAbility<K>;
}

template <size_t... I>
constexpr auto Makers(std::index_sequence<I...>) {
    return std::array<ImplGAbility* (*)(), sizeof...(I)>{&Make<GAbility::kFirstZIdev + static_cast<int32_t>(I)>...};
}

constexpr auto kMakers = Makers(std::make_index_sequence<std::size(xnodetable::kRows)>());

}  // namespace

TDR XNodeZIdevRefTD() {
    return GetBuiltInTD(kZIdevRefEntry);
}
TDR XNodeProjectRefTD() {
    return GetBuiltInTD(kProjectRefEntry);
}
TDR XNodeDiagramRefTD() {
    return GetBuiltInTD(kDiagramRefEntry);
}
TDR XNodeBooleanTD() {
    return TDRBoolean(static_cast<unsigned char const*>(nullptr));
}
TDR XNodeStringTD() {
    return TDRString(nullptr, kTDUnboundedSize);
}
TDR XNodePathTD() {
    return TDRPath(nullptr, kTDUnboundedSize);
}
TDR XNodePictureTD() {
    return TDRPict(nullptr, kTDUnboundedSize);
}
TDR XNodeU32TD() {
    return TDRUInt32();
}
TDR XNodeVariantTD() {
    return TDRZBVariant(static_cast<unsigned char const*>(nullptr));
}

ImplGAbility* NewXNodeAbility(int32_t kind) {
    // The range check must come first: below 4 the subtraction would go negative and the cast
    // would turn it into a huge index.
    if (kind < GAbility::kFirstZIdev || kind > GAbility::kLastZIdev)
        return nullptr;
    return kMakers[static_cast<size_t>(kind - GAbility::kFirstZIdev)]();
}
