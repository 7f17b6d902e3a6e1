/*
 * Describes each block class and the function signature as a constant entry and enters the entries
 * in the kind table, each under the type code its own class declares. Registration hands over
 * addresses rather than copies.
 */
#include "typedesc/container/TDBlockFamily.h"

#include "typedesc/container/TDBlock.h"
#include "typedesc/container/TDBlockContainer.h"
#include "typedesc/container/TDContainerKind.h"
#include "typedesc/container/TDFunction.h"

namespace {

using namespace container_kind;

constexpr TDKindClass kBlock = Kind<TDBlockImp>(true);
constexpr TDKindClass kTypeBlock = Kind<TDTypeBlockImp>(false, ConvertEltBooleans);
constexpr TDKindClass kVoidBlock = Kind<TDVoidBlockImp>(true, ConvertEltBooleans);
constexpr TDKindClass kAlignedBlock = Kind<TDAlignedBlockImp>(true);
constexpr TDKindClass kRepeatedBlock = Kind<TDRepeatedBlockImp>(true);
constexpr TDKindClass kFunction = Kind<TDFunctionImp>(true, ConvertEltsBooleans);

}  // namespace

// The entries are namespace-scope constants, so the addresses passed here stay valid for as long
// as the program runs.
void RegisterTDBlockKinds() {
    RegisterTDKind(TDBlockImp::kCode, &kBlock);
    RegisterTDKind(TDTypeBlockImp::kCode, &kTypeBlock);
    RegisterTDKind(TDVoidBlockImp::kCode, &kVoidBlock);
    RegisterTDKind(TDAlignedBlockImp::kCode, &kAlignedBlock);
    RegisterTDKind(TDRepeatedBlockImp::kCode, &kRepeatedBlock);
    RegisterTDKind(TDFunctionImp::kCode, &kFunction);
}
