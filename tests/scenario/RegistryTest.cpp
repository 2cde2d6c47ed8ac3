#include <gtest/gtest.h>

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

// Registered twice in this file (so in this order): the first registration must win.
ZANDREL_COMMAND("zz_registry_test", FirstCommand);
ZANDREL_COMMAND("zz_registry_test", SecondCommand);

// One test: every test program run registers. Registering makes no file (it runs before the
// program knows whether it may run at all); building the table goes through the kind's file and
// leaves none.
TEST(CommandRegistryTest, FirstRegistrationWinsAndTheCatalogueHoldsFortyEightTags)
{
    EXPECT_TRUE(Scenario::CommandManager::RegistryFilePath().empty());
    Scenario::CommandManager commands;
    commands.CreateCommands();
    const std::string file = Scenario::CommandManager::RegistryFilePath();
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(firstCreated, 1);
    EXPECT_EQ(secondCreated, 0) << "the second factory of a tag is never called";
    Scenario::Element element;
    ASSERT_NE(commands.Find("zz_registry_test"), nullptr);
    EXPECT_EQ(commands.Find("zz_registry_test")->Execute(nullptr, element), 0);
    EXPECT_EQ(commands.Find("PB"), nullptr) << "tags are case-sensitive";
    EXPECT_FALSE(commands.AddCommand("zz_registry_test", std::make_unique<SecondCommand>()));
    EXPECT_EQ(commands.Find("zz_registry_test")->Execute(nullptr, element), 0);

    // The library's own commands register under tags of the catalogue; the story's text, sound,
    // flow and choice tags are all there.
    std::set<std::string> catalogueTags;
    for (const auto& entry : Scenario::CommandCatalogue()) catalogueTags.insert(std::string(entry.tag));
    for (const std::string& tag : commands.Tags()) {
        if (tag != "zz_registry_test") { EXPECT_EQ(catalogueTags.count(tag), 1u) << tag; }
    }
    for (const char* tag : {"letter", "name", "monologue", "/monologue", "font", "/font", "color", "/color", "ruby",
                            "/ruby", "pb", "textbox", "tips", "/tips", "place", "voice", "bgm", "se", "movie", "if",
                            "else", "/if", "jump", "value", "random", "wait", "scenarioend", "test", "ending",
                            "asksave", "select", "case", "/select", "selectitem", "/selectitem"})
        EXPECT_NE(commands.Find(tag), nullptr) << tag;
    commands.ReleaseCommands();
    EXPECT_EQ(commands.Count(), 0u);
    // The file is gone, yet commands made again (as by another engine in the same program) are
    // all there, and the first registration still wins.
    commands.CreateCommands();
    EXPECT_NE(commands.Find("pb"), nullptr);
    EXPECT_EQ(firstCreated, 2);
    commands.ReleaseCommands();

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
