#pragma once

// The managers the player's screens stand on, on the recording device with the clock in the
// test's hand: input, preferences, play data, backlog, read marks, the three databases in
// memory (built from the sample schemas) and the scene manager. Layouts are written by the test
// from one button object and one picture.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjectFileWriter.h"
#include "io/DataBaseManager.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "windows/Dialog.h"
#include "support/SchemaDatabase.h"
#include "support/ScreensFixture.h"

namespace PlayerScreensTesting {

namespace SF = SampleFormats;

class PlayerScreensFixture : public ScreensTesting::ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        marks = std::make_unique<Scenario::AlreadyReadTextManager>();
        databases = std::make_unique<IO::DataBaseManager>();
        ASSERT_TRUE(databases->GetSaveDb().Open(":memory:"));
        TestSupport::ApplySchema(databases->GetSaveDb(), "savedata", true);
        ASSERT_TRUE(databases->GetGameDb().Open(":memory:"));
        TestSupport::ApplySchema(databases->GetGameDb(), "gamedata", true);
        ASSERT_TRUE(databases->GetHistoryDb().Open(":memory:"));
        TestSupport::ApplySchema(databases->GetHistoryDb(), "savedata", true);
        ASSERT_TRUE(preference->DeserializeCharacterVoices(databases->GetSaveDb()));
        settings->system.defaultFont.Name = "メイリオ";
        settings->system.defaultFont.size = 22;
        settings->dialog.messages.configSave = "save?";
        settings->dialog.messages.configReset = "reset?";
        settings->dialog.messages.load = "load?";
        settings->dialog.messages.overWrite = "overwrite?";
        WriteResource("Object/UI/part.qvobj",
                      SF::ObjectFile(SF::Button{"part", "parts.png", "", {0, 0, 20, 20}, {0, 20, 20, 20},
                                                {0, 40, 20, 20}, {20, 0, 20, 20}}));
        scenes = std::make_unique<Scenes::SceneManager>();
        scenes->LoadRegistry();
    }

    void TearDown() override
    {
        scenes.reset();
        databases.reset();
        marks.reset();
        ScreensFixture::TearDown();
    }

    // A 20 x 20 button of the given name at (x, y).
    static SF::LayoutItem Button(const std::string& buttonName, int x, int y)
    {
        return SF::FileItem(x, y, "button", "part.qvobj#" + buttonName);
    }
    // An 8 x 8 board of the given name at (x, y).
    static SF::LayoutItem Board(const std::string& boardName, int x, int y, SF::Rect source = {0, 0, 8, 8})
    {
        return SF::BoardItem(x, y, boardName, "parts.png", source);
    }
    // A screen pushed over a plain caller scene, initialized and drawn once (buttons take clicks
    // only once drawn).
    template <class T>
    T* Open(const std::string& sceneName)
    {
        caller = new Scenes::Scene();
        scenes->current = caller;
        Frame();
        auto* scene = dynamic_cast<T*>(scenes->CreateScene(sceneName));
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) return nullptr;
        scenes->PushScene(scene, caller);
        Frame();
        return scene;
    }
    // Answers the open dialog (2 yes, 1 no) and runs the frame that hands the answer over.
    void Answer(int answer)
    {
        ASSERT_NE(scenes->dialog, nullptr);
        scenes->dialog->answer = answer;
        Frame();
    }
    std::string DialogName() const { return scenes->dialog != nullptr ? scenes->dialog->dialogName : "none"; }

    // One integer of the save database.
    int QueryInt(const std::string& sql)
    {
        auto statement = databases->GetSaveDb().Prepare(sql);
        if (statement == nullptr || !statement->StepRow()) return -9999;
        return statement->ColumnInt(0);
    }

    std::unique_ptr<Scenario::AlreadyReadTextManager> marks;
    std::unique_ptr<IO::DataBaseManager> databases;
    Scenes::Scene* caller = nullptr;
};

}  // namespace PlayerScreensTesting
