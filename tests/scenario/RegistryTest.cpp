#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "scenario/CommandManager.h"

namespace {

int firstCreated = 0;
int secondCreated = 0;

class CountingCommand : public Scenario::ScriptCommand {
public:
    explicit CountingCommand(int result) : result_(result) {}
    int Execute(Scenario::IScenarioScene*, Scenario::Element&) override { return result_; }
    int result_;
};
class FirstCommand : public CountingCommand {
public:
    FirstCommand() : CountingCommand(0) { ++firstCreated; }
};
class SecondCommand : public CountingCommand {
public:
    SecondCommand() : CountingCommand(5) { ++secondCreated; }
};

ZANDREL_COMMAND("test", FirstCommand);
ZANDREL_COMMAND("test", SecondCommand);
ZANDREL_COMMAND("pb", SecondCommand);

// One test: every test program run registers, and only building the table removes the file.
TEST(CommandRegistryTest, FirstRegistrationWinsAndTheCatalogueHoldsFortyEightTags)
{
    const std::string file = Scenario::CommandManager::RegistryFilePath();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
    Scenario::CommandManager commands;
    commands.CreateCommands();
    EXPECT_FALSE(std::filesystem::exists(file));
    // The library's own commands register too; this program's two tags are among them.
    const std::vector<std::string> registered = commands.Tags();
    EXPECT_EQ(std::count(registered.begin(), registered.end(), "test"), 1);
    EXPECT_EQ(std::count(registered.begin(), registered.end(), "pb"), 1);
    EXPECT_EQ(firstCreated, 1);
    EXPECT_EQ(secondCreated, 1) << "the second \"test\" factory is never called";
    Scenario::Element element;
    EXPECT_EQ(commands.Find("test")->Execute(nullptr, element), 0);
    EXPECT_EQ(commands.Find("PB"), nullptr) << "tags are case-sensitive";
    EXPECT_FALSE(commands.AddCommand("pb", std::make_unique<FirstCommand>()));
    EXPECT_EQ(commands.Find("pb")->Execute(nullptr, element), 5);
    commands.ReleaseCommands();
    EXPECT_EQ(commands.Count(), 0u);

    // The catalogue of the language's tags.
    std::set<std::string_view> tags, classes;
    for (const auto& entry : Scenario::CommandCatalogue()) {
        tags.insert(entry.tag);
        classes.insert(entry.className);
    }
    EXPECT_EQ(tags.size(), 48u);
    EXPECT_EQ(classes.size(), 48u);
    for (const char* tag : {"letter", "/if", "/selectitem", "scenarioend", "skinship", "eventgraphicend"})
        EXPECT_EQ(tags.count(tag), 1u) << tag;
    EXPECT_EQ(tags.count("endif"), 0u);
    EXPECT_EQ(tags.count("block"), 0u) << "labels have no command";
}

}  // namespace
