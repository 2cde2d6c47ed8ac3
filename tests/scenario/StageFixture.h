/*
 * Test fixture that writes a small stage's images and object files through the ObjectsFixture
 * helpers, then builds a StageScene whose object manager is a plain member and a ScenarioConductor
 * that points back to it. Tests feed tags to commands with Run or Set and then inspect layers with
 * OnLayer and Count, advancing time with Frames. ClearLog records a mark in the debug log so that
 * NewLines returns only what a step logged. TearDown releases the conductor, then the scene, then
 * the base fixture.
 */
#pragma once

// A story screen with a real object manager and conductor on the recording device, and a small
// stage's content: a character with three faces, two cheeks and animations in both lists, a face
// picture, an accessory with one animation, two background pictures and an event picture.

#include <memory>
#include <string>

#include "StoryFakes.h"
#include "effects/EffectManager.h"
#include "log/Log.h"
#include "objects/ObjectManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/commands/CharacterCommands.h"
#include "scenario/commands/MoveCommands.h"
#include "scenario/commands/StageCommands.h"
#include "support/ObjectsFixture.h"

namespace StageTesting {

namespace SF = SampleFormats;

class StageScene : public TestSupport::FakeScene {
public:
    // Returns the scene's own manager, so commands run through this scene and the checks in
    // OnLayer and Count read the same object list.
    Objects::ObjectManager* GetObjectManager() override { return &objects; }
    Objects::ObjectManager objects;
};

class StageFixture : public ObjectsTesting::ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        auto& p = settings->position;
        p.backgroundLower = {0, 0};
        p.characterLeft = {100, 20};
        p.characterRight = {600, 20};
        p.characterCenter = {0, 30};  // an anchor at x = 0
        p.eventLower = {0, 0};
        p.faceUpper = {10, 400};
        p.effectUpper = {50, 60};

        WriteSolidPng("Texture/Character/alice.png", 64, 64, 0xFF8040C0u);
        SF::Character c;
        c.name = "alice";
        c.imageFile = "alice.png";
        c.body = {0, 0, 32, 32};
        for (int f = 0; f < 3; ++f) {
            // Face f is named 表情 followed by f, and its single cell sits at y = f * 8; for f = 2
            // that gives {32, 16, 8, 8}. Each pass adds one set of eyes and one of mouths, so all
            // three lists end up with three entries.
            c.faces.push_back({"表情" + std::to_string(f), 0, 0, {{32, f * 8, 8, 8}}});
            c.eyes.push_back({"目", 0, 8, {{40, 0, 8, 4}, {40, 4, 8, 4}}});
            c.mouths.push_back({"口", 0, 16, {{48, 0, 8, 4}, {48, 4, 8, 4}, {48, 8, 8, 4}}});
        }
        c.cheeks = {{"照れ", 0, 20, {{56, 0, 8, 4}}}, {"赤面", 0, 20, {{56, 4, 8, 4}}}};
        c.backAnimations = {{"halo", 0, 0, {{2, {0, 32, 8, 8}}, {2, {8, 32, 8, 8}}}},
                            {"wave", 0, 0, {{2, {16, 32, 8, 8}}}},
                            {"glow", 0, 0, {{2, {24, 32, 8, 8}}}}};
        c.frontAnimations = {{"sparkle", 0, 0, {{3, {32, 32, 8, 8}}}}, {"tears", 0, 0, {{3, {40, 32, 8, 8}}}}};
        WriteResource("Object/Character/alice.qvobj", SF::ObjectFile(c));
        // The same character data is also written under the Face folder.
        WriteResource("Object/Face/alice_face.qvobj", SF::ObjectFile(c));
        WriteSolidPng("Texture/Accessory/leaf.png", 32, 16, 0xFF20A020u);
        SF::Accessory a{"leaf", "leaf.png", 0, 0, {0, 0, 16, 16}, {{"spin", 0, 0, {{2, {16, 0, 16, 16}}}}}};
        WriteResource("Object/Accessory/leaf.qvobj", SF::ObjectFile(a));
        // This file sits under the Accessory folder but holds character data.
        WriteResource("Object/Accessory/notleaf.qvobj", SF::ObjectFile(c));
        WriteSolidPng("Texture/Background/room.png", 64, 36, 0xFFC0A080u);
        WriteSolidPng("Texture/Background/sky.png", 64, 36, 0xFF4080F0u);
        WriteSolidPng("Texture/Event/ev01.png", 64, 36, 0xFF202020u);

        scene = std::make_unique<StageScene>();
        // The conductor gets the scene's pointer, and the next line gives the scene the
        // conductor's pointer, so each can reach the other.
        conductor = std::make_unique<Scenario::ScenarioConductor>(scene.get());
        scene->conductor = conductor.get();
    }

    void TearDown() override
    {
        // The conductor is released first, while the scene it was built with still exists.
        conductor.reset();
        scene.reset();
        ObjectsFixture::TearDown();
    }

    // Runs a tag through its command as the executor would.
    void Run(Scenario::ScriptCommand& command, std::map<std::string, std::string> attributes)
    {
        Scenario::Element element("tag", 1);
        element.attributes = std::move(attributes);
        // Each tag run this way must return 1 from Execute; otherwise the test records a failure
        // and goes on.
        EXPECT_EQ(command.Execute(scene.get(), element), 1);
    }
    void Set(std::map<std::string, std::string> attributes) { Run(set, std::move(attributes)); }

    template <class T>
    std::vector<T*> OnLayer(int layer)
    {
        std::vector<Objects::Object*> all;
        scene->objects.GetLayerObjects(layer, all);
        std::vector<T*> found;
        for (auto* o : all)
            if (auto* t = dynamic_cast<T*>(o)) found.push_back(t);
        return found;
    }
    int Count(int layer)
    {
        std::vector<Objects::Object*> all;
        scene->objects.GetLayerObjects(layer, all);
        // Counts every object on the layer, whatever its type.
        return static_cast<int>(all.size());
    }
    void Frames(int n)
    {
        // Each step is one manager Update; n of zero or less runs no update.
        for (int i = 0; i < n; ++i) scene->objects.Update();
    }

    // Lines logged since the last ClearLog.
    // The lines logged from here on; a line like the last one before counts as a new line.
    void ClearLog()
    {
        // Flushing first puts any buffered lines into the log before the mark is taken, so they
        // are not reported as new.
        Logging::Flush();
        logMark_ = debug->Lines().size();
    }
    std::vector<std::string> NewLines() const
    {
        const auto lines = debug->Lines();
        // The mark is capped at the current size: with a mark of 5 and only 3 lines, the copy
        // starts at 3 and comes back empty.
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(logMark_, lines.size())),
                                        lines.end());
    }

    // Starts at 0, so before any ClearLog NewLines returns the whole log.
    std::size_t logMark_ = 0;
    Scenario::SetCommand set;
    std::unique_ptr<StageScene> scene;
    std::unique_ptr<Scenario::ScenarioConductor> conductor;
};

}  // namespace StageTesting
