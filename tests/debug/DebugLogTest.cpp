#include <gtest/gtest.h>

#include <memory>

#include "debug/DebugManager.h"

TEST(DebugLog, LinesBeforeTheManagerAreHandedToIt)
{
    Debug::DebugManager::Log("open save db error");
    auto manager = std::make_unique<Debug::DebugManager>();
    Debug::DebugManager::Log("Texture: create texture failed.\n");
    const auto lines = manager->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "open save db error");
    EXPECT_EQ(lines[1], "Texture: create texture failed.\n");
}
