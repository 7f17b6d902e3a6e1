// Every test of the layer runs with the descriptor families registered, as
// the engine registers them before it builds a descriptor.
#include <gtest/gtest.h>

#include "typedesc/TypeDescFamilies.h"

namespace ZB_FILE_LOCAL {

class TypeDescFamiliesEnvironment : public testing::Environment {
public:
    void SetUp() override { RegisterTypeDescFamilies(); }
};

[[maybe_unused]] testing::Environment* const s_families =
    testing::AddGlobalTestEnvironment(new TypeDescFamiliesEnvironment);

}  // namespace ZB_FILE_LOCAL
