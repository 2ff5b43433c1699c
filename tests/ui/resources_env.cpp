// Every test of this program reads the game's resources from the source
// tree, from the first test on (the theme keeps the font it was built with).
#include <gtest/gtest.h>

#include "platform/gfx/resources.h"
#include "platform/res/resources.h"

namespace {

class SourceResources : public ::testing::Environment {
  public:
    void SetUp() override {
        zibble::res::start(ZIBBLE_SOURCE_DIR);
        zibble::gfx::set_resource_root(ZIBBLE_SOURCE_DIR);
    }
    void TearDown() override { zibble::res::stop(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new SourceResources);

}  // namespace
