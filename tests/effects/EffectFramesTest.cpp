// The frame tables of the effects, update by update, with seeded random numbers and an injected
// clock: shakes, flashes, background fades, silhouettes, battle effects, atmosphere, lamps and
// stars, and the touch and affection effects.

#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>

#include "EffectsFixture.h"
#include "effects/AtmosphereEffects.h"
#include "effects/BattleEffects.h"
#include "effects/FlashEffects.h"
#include "effects/LampEffects.h"
#include "effects/ShakeEffects.h"
#include "effects/TouchEffects.h"
#include "objects/Animation.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/StopMotionAnimation.h"
#include "platform/system/Clock.h"

namespace {

using EffectsTesting::EffectsFixture;

// Reads a board's vertex alpha and gives -1 when the board or its vertex is absent, so an
// expectation on a picture that was never loaded fails with a distinct value instead of
// dereferencing null.
int Alpha(const Drawing::TextureBoard* board) { return board != nullptr && board->vertex ? board->vertex->alpha : -1; }

template <class T>
T* As(Effects::Effect* effect)
{
    // The effect manager hands back a base Effect pointer, and this cast checks that the effect
    // name chose the expected class. A mismatch is recorded as a failure in the running test.
    auto* typed = dynamic_cast<T*>(effect);
    EXPECT_NE(typed, nullptr);
    return typed;
}

// ---- shakes ----

class Shakes : public EffectsFixture {
protected:
    // Places a character at y 40 with full alpha on the given stage layer. The state argument lets
    // a test add one that is already leaving, and the name lets a shake find it by name, as
    // TargetsByKindAndByName does.
    Objects::Character* AddCharacter(int layer, float x, int state = Objects::CharacterShown, const char* name = "")
    {
        auto* character = new Objects::Character();
        character->name = name;
        character->x = x;
        character->y = 40.0f;
        character->state = state;
        character->alpha = 255;
        character->fadeStep = 1;  // a leaving character stays for the whole test
        // From here the stage holds the character. A test that takes it off again with
        // RemoveObject deletes it itself, as ATargetGoneInTheLastUpdatePassIsNotWrittenBack does.
        stage->AddObject(character, layer);
        return character;
    }
    // Adds any other object kind at y 7, a known non-zero rest, so checks on y after horizontal
    // shakes show whether y was left alone.
    template <class T>
    T* Add(int layer, float x)
    {
        auto* object = new T();
        object->x = x;
        object->y = 7.0f;
        stage->AddObject(object, layer);
        return object;
    }
};

TEST_F(Shakes, TheOffsetSequenceDecaysFromTenInWholePixels)
{
    // The magnitude drops by one every few steps while the sign alternates, starting negative: 10,
    // 9, 9, 9, 8, 8, 8, 7. By step 27 it is down to 1, and from 28 on it stays 0.
    const int expected[] = {-10, 9, -9, 9, -8, 8, -8, 7};
    for (int n = 0; n < 8; ++n) EXPECT_EQ(Effects::ShakeOffset(n), expected[n]) << n;
    EXPECT_EQ(Effects::ShakeOffset(27), 1);
    EXPECT_EQ(Effects::ShakeOffset(28), 0);
    EXPECT_EQ(Effects::ShakeOffset(29), 0);
}

TEST_F(Shakes, ACharacterShakeMovesTheFirstStayingCharacterAndRestoresItWhole)
{
    // The first character on layer 5 is leaving (CharacterFadingOutDelete), so the shake must pass
    // over it and pick the staying one added after it.
    AddCharacter(5, 300.0f, Objects::CharacterFadingOutDelete);
    Objects::Character* target = AddCharacter(5, 100.5f);
    Start("キャラ振動", "", "立ち絵左");
    std::vector<int> xs;
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        // The value is truncated. From a rest of 100.5, offsets -10, +9, -9, +9 give 90.5, 109.5,
        // 91.5, 109.5, which read as 90, 109, 91, 109.
        xs.push_back(static_cast<int>(target->x));
        EXPECT_EQ(target->y, 40.0f);
    }
    EXPECT_EQ(std::vector<int>(xs.begin(), xs.begin() + 4), (std::vector<int>{90, 109, 91, 109}));
    EXPECT_EQ(target->x, 100.0f);  // back, as a whole number, in the thirtieth frame
    // The running shake sits in layer 0, so an empty layer 0 means the effect removed itself after
    // its thirty updates.
    EXPECT_TRUE(Layer(0).empty());
}

TEST_F(Shakes, TargetsByKindAndByName)
{
    struct Case {
        const char* effect;
        const char* position;
        bool eventShaken;
    };
    // The event picture on layer 15 is what the "イベント上" position reaches in both cases below.
    auto* event = Add<Objects::EventImage>(15, 20.0f);
    AddCharacter(9, 500.0f, Objects::CharacterFadingOutDelete, "kaede");
    // Event pictures shake only with the character shake; a leaving character found by name shakes.
    for (const Case& c : {Case{"キャラ振動", "イベント上", true}, Case{"キャラ一回振動", "イベント上", false}}) {
        Start(c.effect, "", c.position);
        Frame();
        EXPECT_EQ(event->x != 20.0f, c.eventShaken) << c.effect;
        effects->RemoveAll();
        EXPECT_EQ(event->x, 20.0f);  // early removal restores at once
    }
    auto* leaving = dynamic_cast<Objects::Character*>(stage->FindObjectInAllLayers("kaede"));
    Start("キャラ1回振動縦", "", "kaede");
    std::vector<int> ys;
    for (int frame = 0; frame < 3; ++frame) {
        // Sampling here catches the shake's last offset, 31. A read after Frame would miss it,
        // because the finished shake has already restored y by then.
        Frame([&] {  // between the update and the removal of finished effects
            ys.push_back(static_cast<int>(leaving->y));
            EXPECT_EQ(leaving->x, 500.0f);
        });
    }
    // The vertical one-time shake applies the same offsets to y: 40 - 10, 40 + 9, 40 - 9 give 30,
    // 49, 31. After its third update the shake is gone and y is back at 40.
    EXPECT_EQ(ys, (std::vector<int>{30, 49, 31}));
    EXPECT_EQ(leaving->y, 40.0f);
    EXPECT_TRUE(Layer(0).empty());
}

TEST_F(Shakes, ADeletedTargetEndsTheShakeAndTheWholeScreenSkipsTheEffectLayers)
{
    Objects::Character* target = AddCharacter(9, 100.0f);
    Start("キャラ振動", "", "立ち絵中");
    Frame();
    // Marking only queues the deletion. The stage deletes the character at the end of the next
    // update pass, and the shake must then end without touching it.
    stage->MarkForDelete(target);
    Frame();  // deleted at the end of this update pass
    Frame();
    EXPECT_TRUE(Layer(0).empty());

    auto* background = Add<Objects::Background>(0, 0.0f);
    Objects::Character* first = AddCharacter(9, 200.0f);
    Objects::Character* second = AddCharacter(9, 600.0f);
    auto* lowerEffectBoard = Add<Objects::BoardObject>(2, 50.0f);
    auto* face = AddCharacter(17, 80.0f);
    // "画面振動" takes no position. Its two children match the two objects that move: the background
    // and the first staying character on layer 9. The second character, the board on layer 2 and
    // the face on layer 17 keep their places.
    auto* all = As<Effects::AllShakeEffect>(Start("画面振動"));
    EXPECT_EQ(all->children.size(), 2u);
    Frame();
    EXPECT_EQ(background->x, -10.0f);
    EXPECT_EQ(first->x, 190.0f);
    EXPECT_EQ(second->x, 600.0f);
    EXPECT_EQ(lowerEffectBoard->x, 50.0f);
    EXPECT_EQ(face->x, 80.0f);
    // This makes 1 + 29 = 30 updates in all. Afterwards only the background is left in layer 0,
    // and the first character is back at 200.
    for (int frame = 0; frame < 29; ++frame) Frame();
    EXPECT_TRUE(Layer(0).size() == 1u && Layer(0)[0] == background);
    EXPECT_EQ(first->x, 200.0f);
}

TEST_F(Shakes, ATargetGoneInTheLastUpdatePassIsNotWrittenBack)
{
    struct Case {
        const char* effect;
        int frames;
    };
    // Each shake runs its full length: 30 updates for "キャラ振動" and 3 for the one-time shakes. The
    // last pass is done by hand so the target can leave between the update and the removal of
    // finished effects.
    for (const Case& c : {Case{"キャラ振動", 30}, Case{"キャラ一回振動", 3}, Case{"キャラ1回振動縦", 3}}) {
        SCOPED_TRACE(c.effect);
        // Taken off the stage, not deleted: the test still owns it and sees any write.
        Objects::Character* taken = AddCharacter(5, 100.0f);
        Start(c.effect, "", "立ち絵左");
        for (int frame = 1; frame < c.frames; ++frame) Frame();
        stage->Update();  // the last update pass, at whose end the target leaves
        stage->RemoveObject(taken, 5);
        // These are marker values. A restore onto the departed target would replace them with its
        // rest of 100 and 40.
        taken->x = 555.0f;
        taken->y = 444.0f;
        effects->RemoveFinished();
        EXPECT_TRUE(Layer(0).empty());
        EXPECT_EQ(taken->x, 555.0f);
        EXPECT_EQ(taken->y, 444.0f);
        delete taken;

        // Deleted with the stage's own deletion at the end of that pass (its fade-out ended).
        Objects::Character* deleted = AddCharacter(5, 100.0f);
        Start(c.effect, "", "立ち絵左");
        for (int frame = 1; frame < c.frames; ++frame) Frame();
        // This time the stage itself deletes the target in the final Frame, and the effect must
        // finish without touching it. Both the effect's layer and the character's layer end empty.
        stage->MarkForDelete(deleted);
        Frame();
        EXPECT_TRUE(Layer(0).empty());
        EXPECT_TRUE(Layer(5).empty());
    }
}

// What a save writes while shakes run: every shaken object where it rests, the shakes going on.
TEST_F(Shakes, WhileASaveLooksEveryShakenObjectStandsWhereItRests)
{
    auto* background = Add<Objects::Background>(0, 0.0f);
    Objects::Character* left = AddCharacter(5, 100.0f);
    Objects::Character* right = AddCharacter(6, 700.0f);
    Start("画面振動");
    Start("キャラ1回振動縦", "", "立ち絵右");
    Frame();
    ASSERT_EQ(background->x, -10.0f);
    ASSERT_EQ(left->x, 90.0f);
    ASSERT_EQ(right->y, 30.0f);
    {
        // For its lifetime, StageAtRest moves every shaken object to its rest position. When it
        // goes out of scope, it puts each one back where the shakes had it.
        const Effects::StageAtRest atRest(stage.get());
        EXPECT_EQ(background->x, 0.0f);
        EXPECT_EQ(background->y, 7.0f);
        EXPECT_EQ(left->x, 100.0f);
        EXPECT_EQ(right->x, 700.0f);
        EXPECT_EQ(right->y, 40.0f);
    }
    EXPECT_EQ(background->x, -10.0f);
    EXPECT_EQ(left->x, 90.0f);
    EXPECT_EQ(right->x, 700.0f);
    EXPECT_EQ(right->y, 30.0f) << "held by two shakes, back where the later one had it";
    Frame();
    // The screen shake's second offset, +9 from a rest of 0, shows that the guard left the shakes'
    // own progress unchanged.
    EXPECT_EQ(background->x, 9.0f) << "the shake goes on";
    // A null stage is accepted: building and dropping the guard with nothing to rest must not
    // fail.
    const Effects::StageAtRest none(nullptr);
}

// A shake started while another holds its target rests where the first rests: the stage comes
// back to its place, however the shakes overlap, and a save in between writes that place.
TEST_F(Shakes, OverlappingShakesRestWhereTheFirstRests)
{
    struct Case {
        const char* first;
        const char* second;
        const char* position;  // of both
        int framesApart;
    };
    // In each case the second shake starts on the same target a few frames after the first, mixing
    // screen, horizontal and vertical shakes. The second therefore begins from a moved position
    // rather than from the rest.
    const Case cases[] = {
        {"画面振動", "画面振動", "", 3},
        {"キャラ振動", "キャラ振動", "立ち絵左", 1},
        {"キャラ振動", "キャラ一回振動", "立ち絵左", 5},
        {"キャラ一回振動", "キャラ振動", "立ち絵左", 1},
        {"キャラ1回振動縦", "キャラ1回振動縦", "立ち絵左", 2},
        {"画面振動", "キャラ1回振動縦", "立ち絵左", 4},
        {"キャラ振動", "画面振動", "立ち絵左", 7},
    };
    auto* background = Add<Objects::Background>(0, 0.0f);
    Objects::Character* character = AddCharacter(5, 100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        Start(c.first, "", c.position);
        for (int frame = 0; frame < c.framesApart; ++frame) Frame();
        Start(c.second, "", c.position);
        Frame();
        {
            const Effects::StageAtRest atRest(stage.get());
            EXPECT_EQ(background->x, 0.0f);
            EXPECT_EQ(character->x, 100.0f);
            EXPECT_EQ(character->y, 40.0f);
        }
        // Forty updates outlast a thirty-update shake started in the previous frame. Afterwards
        // only the background is left in layer 0, and every object stands at its rest.
        for (int frame = 0; frame < 40; ++frame) Frame();
        EXPECT_TRUE(Layer(0).size() == 1u && Layer(0)[0] == background);
        EXPECT_EQ(background->x, 0.0f);
        EXPECT_EQ(background->y, 7.0f);
        EXPECT_EQ(character->x, 100.0f);
        EXPECT_EQ(character->y, 40.0f);
    }
    // A screen shake every few frames, for a long time: no drift.
    for (int frame = 0; frame < 300; ++frame) Frame([&] {
            if (frame % 4 == 0) Start("画面振動");
            if (frame % 7 == 0) Start("キャラ一回振動", "", "立ち絵左");
        });
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_EQ(background->x, 0.0f);
    EXPECT_EQ(character->x, 100.0f);
    EXPECT_EQ(character->y, 40.0f);
}

// ---- flashes, background fades, silhouettes ----

TEST_F(EffectsFixture, FlashesRiseAndFallInEightUpdatesOnTheirLayers)
{
    // Both effects get "赤" as their argument. The colour flash takes it as its colour, the white
    // flash stays white, and the two go to different layers, 21 and 2.
    auto* red = As<Effects::ColorFlashEffect>(Start("画面色フラッシュ", "赤"));
    auto* white = As<Effects::WhiteFlashEffect>(Start("画面フラッシュ白", "赤"));
    EXPECT_EQ(red->board->vertex->colors[0], 0xFFFF0000u);
    EXPECT_EQ(white->board->vertex->colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(red->layer, 21);
    EXPECT_EQ(white->layer, 2);
    // Alpha rises 80 per update, capped at 255, then falls 80 per update: 80, 160, 240, 255, then
    // 175, 95, 15. The next step would go below zero, and in that eighth update both flashes are
    // gone.
    const int expected[] = {80, 160, 240, 255, 175, 95, 15};
    for (int opacity : expected) {
        Frame();
        EXPECT_EQ(Alpha(red->board), opacity);
        EXPECT_EQ(Alpha(white->board), opacity);
    }
    Frame();
    EXPECT_TRUE(Layer(21).empty());
    EXPECT_TRUE(Layer(2).empty());
}

TEST_F(EffectsFixture, BackgroundFadesSetEveryBackgroundOfTheLayerAndEndWhenAllRest)
{
    struct Row {
        const char* argument;
        int alpha, step, state, frames;
    };
    // Each row gives the alpha, step and fade state the fade sets at once, and the updates until
    // it ends. At 5 per update, 255 takes 51 updates; at 10, 25 steps reach 250 and a 26th is
    // needed. An unknown argument such as "xyz" behaves as "out_fast".
    const Row rows[] = {
        {"in", 0, 5, Objects::BackgroundFadingIn, 51},       {"out", 255, 5, Objects::BackgroundFadingOutKeep, 51},
        {"in_fast", 0, 10, Objects::BackgroundFadingIn, 26}, {"out_fast", 255, 10, Objects::BackgroundFadingOutKeep, 26},
        {"xyz", 255, 10, Objects::BackgroundFadingOutKeep, 26},
    };
    auto* background = new Objects::Background();
    stage->AddObject(background, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        Start("背景フェード", row.argument, "背景下");
        EXPECT_EQ(background->alpha, row.alpha);
        EXPECT_EQ(background->fadeStep, row.step);
        EXPECT_EQ(background->fadeState, row.state);
        int frames = 0;
        // Layer 0 holds the background and, while it runs, the fade effect, so a size of two means
        // the fade is still going.
        while (Layer(0).size() == 2u && frames < 100) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, row.frames);
        // A fade-out keeps the background (BackgroundFadingOutKeep), so it stays on stage even
        // after fading out.
        EXPECT_TRUE(stage->Holds(background));  // faded out, still on stage
    }
    // A layer without backgrounds, and a background leaving the stage mid-fade.
    Start("背景フェード", "in", "背景上");
    Frame();
    EXPECT_EQ(Layer(1).size(), 0u);
    Start("背景フェード", "out", "背景下");
    Frame();
    // Deleting the background mid-fade must also end the fade within the next passes, rather than
    // leave it waiting on an object that is gone.
    stage->MarkForDelete(background);
    Frame();
    Frame();
    EXPECT_TRUE(Layer(0).empty());
}

TEST_F(EffectsFixture, SilhouettesStandByCrowdAndFadeInLeftRightCentre)
{
    struct Row {
        const char* argument;
        const char* left;
        int width, height, y;
    };
    // Each row gives the argument, the left picture's file, its size and its y. An unknown
    // argument such as "何か" falls back to "heishi01.png". The pictures stand at x 0, 512 less half
    // the width, and 512.
    for (const Row& row : {Row{"狼", "ookami01.png", 512, 512, 64}, Row{"兵士", "heishi04.png", 512, 1024, 0},
                           Row{"何か", "heishi01.png", 512, 1024, 0}}) {
        // The file written is only 8 x 8, yet the board takes the row's size, so the size checked
        // below comes from the silhouette's own settings.
        WriteSolidPng(std::string("Texture/Effect/シルエット/") + row.left, 8, 8, 0xFF000000u);
        auto* crowd = As<Effects::SilhouetteEffect>(Start("シルエット", row.argument));
        ASSERT_TRUE(crowd->pictures[0]);
        const int xs[3] = {0, 512 - row.width / 2, 512};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(crowd->pictures[i]->x, xs[i]) << row.argument;
            EXPECT_EQ(crowd->pictures[i]->y, row.y) << row.argument;
        }
        ASSERT_NE(crowd->pictures[0]->board, nullptr);
        EXPECT_EQ(crowd->pictures[0]->board->vertex->width, row.width);
        EXPECT_EQ(crowd->pictures[0]->board->vertex->height, row.height);
        effects->RemoveAll();
    }
    auto* crowd = As<Effects::SilhouetteEffect>(Start("シルエット", "村人"));
    std::map<int, std::array<float, 3>> seen;
    // The pictures fade in at 5 per update, one after another. Picture 0 reaches 255 at update 51.
    // Picture 2 starts at 52 and is full at 102. Picture 1 starts at 103, stands at 250 at 152, is
    // full at 153, and all stay.
    for (int update = 1; update <= 200; ++update) {
        Frame();
        seen[update] = {crowd->pictures[0]->opacity, crowd->pictures[1]->opacity, crowd->pictures[2]->opacity};
    }
    EXPECT_EQ(seen[51][0], 255.0f);
    EXPECT_EQ(seen[51][2], 0.0f);
    EXPECT_EQ(seen[52][2], 5.0f);
    EXPECT_EQ(seen[102][2], 255.0f);
    EXPECT_EQ(seen[103][1], 5.0f);
    EXPECT_EQ(seen[152][1], 250.0f);
    EXPECT_EQ(seen[153][1], 255.0f);
    EXPECT_EQ(seen[200][1], 255.0f);
    // A silhouette crowd does not finish by itself; it stays until removed.
    EXPECT_FALSE(crowd->IsFinished());
    // An empty argument loads no pictures.
    auto* empty = As<Effects::SilhouetteEffect>(Start("シルエット", ""));
    EXPECT_FALSE(empty->pictures[0]);
}

// ---- battle ----

TEST_F(EffectsFixture, SwordPicturesShowForTheirWindowsAndEndOnTime)
{
    settings->position.characterCenter = {600, 0};
    struct Row {
        const char* name;
        const char* position;
        int shownAlpha, lastUpdate;
    };
    // Each row gives the effect, its position, and the update after which it has left layer 16:
    // 75, 91 and 22.
    for (const Row& row : {Row{"剣戟", "", 128, 75}, Row{"突き", "", 100, 91}, Row{"斬戟", "立ち絵中", 128, 22}}) {
        SCOPED_TRACE(row.name);
        auto* sword = As<Effects::SwordEffectBase>(Start(row.name, "", row.position));
        ASSERT_FALSE(sword->records.empty());
        for (auto& sprite : sword->records) EXPECT_EQ(sprite.board, nullptr);  // no pictures in this game
        int update = 0;
        std::vector<int> firstShown;
        // Updates are counted until the effect leaves layer 16. The cap of 200 makes a stuck
        // effect fail the count instead of hanging.
        while (!Layer(16).empty() && update < 200) {
            Frame();
            ++update;
            if (update == 1) {
                for (auto& sprite : sword->records) firstShown.push_back(sprite.state);
            }
        }
        EXPECT_EQ(update, row.lastUpdate);
        EXPECT_EQ(firstShown.front(), Effects::SwordEffectBase::Showing);
    }
}

TEST_F(EffectsFixture, SwordPicturesAreAdditiveAndTheCutStandsAtTheAnchor)
{
    settings->position.characterCenter = {600, 0};
    WriteSolidPng("Texture/Effect/剣戟/zan3_01.png", 16, 16, 0xFFFFFFFFu);
    WriteSolidPng("Texture/Effect/剣戟/tuki_01.png", 16, 16, 0xFFFFFFFFu);
    auto* cut = As<Effects::SwordEffectBase>(Start("斬戟", "", "立ち絵中"));
    // The cut stands 512 left of the characterCenter anchor, 600 - 512 = 88, at y 0. blendMode 1
    // is the additive mode the test's name speaks of.
    ASSERT_NE(cut->records[0].board, nullptr);
    EXPECT_EQ(cut->records[0].board->x, 600 - 512);
    EXPECT_EQ(cut->records[0].board->y, 0);
    EXPECT_EQ(cut->records[0].board->blendMode, 1);
    // With no position the anchor is 0, so x is -512.
    auto* nowhere = As<Effects::SwordEffectBase>(Start("斬戟"));
    EXPECT_EQ(nowhere->records[0].board->x, -512);
    auto* thrust = As<Effects::SwordEffectBase>(Start("突き"));
    // Row 1 shows after updates 1 to 3, at alpha 100.
    std::vector<int> alphas;
    for (int update = 1; update <= 4; ++update) {
        Frame();
        alphas.push_back(Alpha(thrust->records[0].board));
    }
    EXPECT_EQ(alphas, (std::vector<int>{100, 100, 100, 0}));
}

TEST_F(EffectsFixture, BloodFollowsItsAlphaTableAndEndsEvenWhenFramesAreNotDrawn)
{
    WriteSolidPng("Texture/Effect/血痕/blood1.png", 8, 8, 0xFFC00000u);
    WriteSolidPng("Texture/Effect/血痕/blood2.png", 8, 8, 0xFF800000u);
    auto* blood = As<Effects::BloodEffect>(Start("血痕"));
    std::map<int, int> alphaAt;
    std::map<int, const Platform::Graphics::Texture*> drawn;
    // Each update is followed by one draw by hand. The draw must record exactly one texture, and
    // the first picture's alpha is read after it.
    for (int c = 1; c <= 131; ++c) {
        Frame();
        ASSERT_FALSE(Layer(16).empty()) << c;
        Recording().draws.clear();
        blood->Draw();
        ASSERT_EQ(Recording().draws.size(), 1u);
        drawn[c] = Recording().draws[0].texture.get();
        alphaAt[c] = Alpha(blood->first);
    }
    // The second picture is the one drawn at update 3, and the first from update 4.
    EXPECT_EQ(drawn[3], blood->second->texture->texture.get());
    EXPECT_EQ(drawn[4], blood->first->texture->texture.get());
    // Alpha by update: 200 at 4, 220 from 7 to 11, 240 at 12, and 255 from 16 to 119. From 120 it
    // falls 20 per update, 240 down to 40 at 130, and holds at 40 at 131.
    const std::pair<int, int> table[] = {{4, 200}, {7, 220}, {11, 220}, {12, 240}, {16, 255}, {119, 255},
                                         {120, 240}, {125, 140}, {130, 40}, {131, 40}};
    for (const auto& [c, alpha] : table) EXPECT_EQ(alphaAt[c], alpha) << c;
    // Removal follows the update count, not drawing: the 132nd update ends it.
    Frame();  // the 132nd update, before it is drawn
    EXPECT_TRUE(Layer(16).empty());

    // Never drawn at all: it still goes at the same update.
    Start("血痕");
    for (int c = 1; c <= 131; ++c) Frame();
    EXPECT_FALSE(Layer(16).empty());
    Frame();
    EXPECT_TRUE(Layer(16).empty());
}

TEST_F(EffectsFixture, AHitAnimationPlaysOnceAtTheAnchorOnTheInjectedClock)
{
    // The injected clock replaces the platform's time source, so frame durations are counted in
    // exact milliseconds. It is reset to null at the end of the test.
    std::uint32_t now = 5000;
    Platform::SetClockForTesting([&] { return now; });
    settings->position.characterRight = {700, 300};
    // "attack_w": a 256 x 128 sheet of two 128 x 128 cells, 100 ms and 50 ms.
    WriteSolidPng("Texture/Animation/hit.png", 256, 128, 0xFFFFFF00u);
    // A frame description: sheet name, sheet and cell sizes, frame count, then (ms, unused) each.
    const auto frm = [](const std::string& sheet, std::initializer_list<int> fields) {
        std::string bytes;
        // Each field is written as four bytes in the host's byte order, after the sheet name's
        // length and its bytes.
        const auto put = [&](std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        put(static_cast<std::int32_t>(sheet.size()));
        bytes += sheet;
        for (int v : fields) put(v);
        return bytes;
    };
    // The description gives a 256 x 128 sheet "hit.png", 128 x 128 cells, and two frames of 100 ms
    // and 50 ms.
    WriteResource("Texture/Animation/attack_w.frm", frm("hit.png", {256, 128, 128, 128, 2, 100, 0, 50, 0}));

    auto* hit = As<Effects::AttackEffect>(Start("攻撃ヒット殴る", "", "立ち絵右"));
    ASSERT_EQ(hit->animations.size(), 1u);
    Drawing::TextureBoard* board = hit->animations[0].animation->board;
    // The anchor comes from characterRight, and the board's x is its 700 less 64.
    EXPECT_EQ(board->x, 700 - 64);
    EXPECT_EQ(board->y, 256 - 64);
    EXPECT_EQ(board->scale, 2.0f);
    EXPECT_EQ(Alpha(board), 200);
    Frame();
    // 99 ms after the first update, frame 0 still shows. One more millisecond completes its 100 ms
    // and turns to frame 1. After 50 ms more the animation has played once, and the effect has
    // left layer 16.
    now += 99;
    Frame();
    EXPECT_EQ(hit->animations[0].animation->currentFrame, 0);
    now += 1;
    Frame();
    EXPECT_EQ(hit->animations[0].animation->currentFrame, 1);
    now += 50;
    Frame();
    EXPECT_TRUE(Layer(16).empty());

    // No frame description, no frames, no sheet, or no position: nothing to play, over at once.
    Start("攻撃ヒット斬る", "", "立ち絵右");
    Start("攻撃ヒット殴る");
    Frame();
    EXPECT_TRUE(Layer(16).empty());
    // A description with zero frames, and one whose sheet file does not exist, both leave nothing
    // to play, so the effect leaves within one update.
    for (const std::string& description :
         {frm("hit.png", {256, 128, 128, 128, 0}), frm("missing.png", {256, 256, 256, 256, 1, 100, 0})}) {
        WriteResource("Texture/Animation/cut.frm", description);
        Start("攻撃ヒット斬る", "", "立ち絵右");
        Frame();
        EXPECT_TRUE(Layer(16).empty());
    }
    Platform::SetClockForTesting(nullptr);
}

// ---- atmosphere ----

TEST_F(EffectsFixture, RainFallsStraightOrSlantedAndStartsAgainAtTheTop)
{
    // Each case gives the argument, the horizontal move per update and the drop width; slanted
    // rain moves 12 left per update.
    for (const auto& [argument, dx, width] : {std::tuple{"", 0, 16}, std::tuple{"斜め", -12, 64}}) {
        auto* rain = As<Effects::RainEffect>(Start("雨", argument));
        ASSERT_EQ(rain->records.size(), 300u);
        for (const auto& drop : rain->records) {
            // Drops start across x 0 to 1199 and above the screen, between -64 and -1216, so they
            // enter at different times.
            EXPECT_TRUE(drop.x >= 0 && drop.x < 1200);
            EXPECT_TRUE(drop.y <= -64 && drop.y > -1152 - 64);
        }
        const auto before = rain->records;
        Frame();
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Drops that would pass 512 this update restart at the top instead, so only the others
            // are checked for a plain move of 35 down.
            if (before[i].y + 35 > 576 - 64) continue;
            EXPECT_EQ(rain->records[i].x, before[i].x + dx);
            EXPECT_EQ(rain->records[i].y, before[i].y + 35);
        }
        EXPECT_EQ(rain->dropWidth, width);
        // A drop whose centre passes 512 restarts just above the top.
        rain->records[0].y = 500;
        Frame();
        EXPECT_EQ(rain->records[0].y, -64);
        effects->RemoveAll();
    }
}

TEST_F(EffectsFixture, SmokePuffsFlashAndCloudsRunTheirCourseAndEnd)
{
    auto* smoke = As<Effects::SmokeEffect>(Start("煙"));
    // The loop reads records 0 to 7 as puffs, record 8 as the flash and record 9 as a cloud.
    ASSERT_EQ(smoke->records.size(), 11u);
    const auto& flash = smoke->records[8];
    int flashFrom = 0, flashTo = 0, puffsGone = 0, cloudsFrom = 0, fadeFrom = 0, update = 0;
    while (!Layer(16).empty() && update < 1000) {
        // Sampled between the update and the removal of the finished effect.
        Frame([&] {
        ++update;
        if (flash.state == Effects::SmokeEffect::Flash && flashFrom == 0) flashFrom = update;
        if (flash.state == Effects::SmokeEffect::Done && flashTo == 0) flashTo = update;
        bool puffs = false;
        for (int i = 0; i < 8; ++i) puffs = puffs || smoke->records[i].state != Effects::SmokeEffect::Done;
        if (!puffs && puffsGone == 0) puffsGone = update;
        if (smoke->records[9].state == Effects::SmokeEffect::Cloud && cloudsFrom == 0) cloudsFrom = update;
        if (smoke->records[9].opacity < 200.0f && fadeFrom == 0 && cloudsFrom != 0) fadeFrom = update;
        if (update == 13) {
            EXPECT_EQ(Alpha(flash.board), 30);
        }
        });
    }
    // The flash starts at update 12 and is done at 73. The puffs are all done at 26. The clouds
    // start at 30 and first drop below 200 at 492, and the effect ends at update 541.
    EXPECT_EQ(flashFrom, 12);
    EXPECT_EQ(flashTo, 73);
    EXPECT_EQ(puffsGone, 26);
    EXPECT_EQ(cloudsFrom, 30);
    EXPECT_EQ(fadeFrom, 492);
    EXPECT_EQ(update, 541);
}

TEST_F(EffectsFixture, SandDashAndFocusLinesWrapAndCycleForEver)
{
    auto* sand = As<Effects::SandFogEffect>(Start("砂煙"));
    auto* run = As<Effects::RunEffect>(Start("疾走"));
    auto* focus = As<Effects::CenterLineEffect>(Start("集中線"));
    ASSERT_EQ(sand->records.size(), 10u);
    ASSERT_EQ(run->records.size(), 30u);
    // A record moves speed + 1 per update. Record 0 goes 1533 + 3, wraps to -1024 in the first
    // update, then 12 more updates of 3 reach -988. Record 1 goes from 0 at speed 1 to 13 x 2 =
    // 26.
    sand->records[0].x = 1533;
    sand->records[0].speed = 2.0f;
    sand->records[1].x = 0;
    sand->records[1].speed = 1.0f;
    const int lineY = run->records[0].y;
    run->records[0].x = 1000;
    for (int update = 1; update <= 13; ++update) Frame();
    EXPECT_EQ(sand->records[0].x, -1024 + 12 * 3);
    EXPECT_EQ(sand->records[1].x, 13 * 2);
    // The first update only starts the line; the second moves it past 1024, back to -256.
    EXPECT_EQ(run->records[0].x, -256 + 11 * 45);
    EXPECT_EQ(run->records[0].y, lineY);
    // The focus-line counter cycles every 12 updates, so after 13 it reads 1.
    EXPECT_EQ(focus->frameCounter, 1);
    EXPECT_FALSE(sand->IsFinished() || run->IsFinished() || focus->IsFinished());
}

TEST_F(EffectsFixture, FocusLinesTakeTurnsFourFramesEach)
{
    for (const char* file : {"speed01.png", "speed02.png", "speed03.png"}) {
        WriteSolidPng(std::string("Texture/Effect/集中線/") + file, 8, 8, 0xFFFFFFFFu);
    }
    auto* focus = As<Effects::CenterLineEffect>(Start("集中線"));
    for (int update = 0; update < 24; ++update) {
        Frame();
        // The three boards take turns in a 12-update cycle: board (update mod 12) / 4 is at 192
        // and the others are at 0. Updates 4 to 7, for example, show board 1.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Alpha(focus->boards[i]), (update % 12) / 4 == i ? 192 : 0) << update;
    }
    EXPECT_EQ(focus->boards[0]->x, 256);
    EXPECT_EQ(focus->boards[0]->scale, 2.0f);
}

// ---- lamps and stars ----

TEST(Lamps, EachSpeedClassSwingsBetweenItsLimits)
{
    struct Row {
        int speedClass, firstLow, framesDown, high;
    };
    // Each row gives the speed class, the first low, the steps to reach it from 255, and the high.
    // Class 0 falls 4 per step (255 - 52 x 4 = 47), class 1 falls 2 (255 - 103 x 2 = 49), and
    // class 2 falls 8 (255 - 20 x 8 = 95).
    for (const Row& row : {Row{0, 47, 52, 255}, Row{1, 49, 103, 201}, Row{2, 95, 20, 151}}) {
        int alpha = 255;
        int state = Effects::BgLampEffect::Dimming;
        int frames = 0;
        while (state == Effects::BgLampEffect::Dimming) {
            Effects::BgLampEffect::Step(row.speedClass, alpha, state);
            ++frames;
        }
        EXPECT_EQ(frames, row.framesDown) << row.speedClass;
        EXPECT_EQ(alpha, row.firstLow) << row.speedClass;
        int highest = 0;
        int lowest = 255;
        // After the first dip the lamp swings between that low and the row's high. Classes 1 and 2
        // never climb back to 255.
        for (int i = 0; i < 500; ++i) {
            Effects::BgLampEffect::Step(row.speedClass, alpha, state);
            highest = std::max(highest, alpha);
            lowest = std::min(lowest, alpha);
        }
        EXPECT_EQ(highest, row.high) << row.speedClass;
        EXPECT_EQ(lowest, row.firstLow) << row.speedClass;
    }
    int alpha = 255;
    int state = Effects::BgLampEffect::Steady;
    // A Steady lamp is left at its alpha.
    Effects::BgLampEffect::Step(0, alpha, state);
    EXPECT_EQ(alpha, 255);
}

TEST(Lamps, TheTablesKeepTheirLimits)
{
    EXPECT_EQ(Effects::BgLampTable().size(), 23u);
    // These are the only colours a slot may carry. Each slot also has scale 1 and a speed class
    // from 0 to 2.
    const std::set<std::uint32_t> colors = {0xCCEB4D00u, 0x99EB4D00u, 0xCC68EDBDu, 0xCC0AE5FFu, 0xCCFF8C4Du};
    int lamps = 0;
    int steady = 0;
    for (const auto& row : Effects::BgLampTable()) {
        EXPECT_LE(row.first.size(), 6u) << row.key;
        EXPECT_LE(row.second.size(), 6u) << row.key;
        for (const auto* kind : {&row.first, &row.second}) {
            for (const Effects::LampSlot& slot : *kind) {
                ++lamps;
                steady += slot.flicker == 0 ? 1 : 0;
                EXPECT_EQ(colors.count(slot.color), 1u) << row.key;
                EXPECT_EQ(slot.scale, 1.0f) << row.key;
                EXPECT_TRUE(slot.speedClass >= 0 && slot.speedClass <= 2) << row.key;
            }
        }
    }
    // There are 71 lamps across the 23 rows; just 2 have flicker 0.
    EXPECT_EQ(lamps, 71);
    EXPECT_EQ(steady, 2);
    EXPECT_EQ(Effects::BgStarTable().size(), 5u);
    for (const auto& row : Effects::BgStarTable()) {
        // Rows with placement 1 list slots running down and to the right. Every other row lists
        // exactly count slots.
        if (row.placement == 1) {
            ASSERT_GE(row.slots.size(), 2u);
            EXPECT_GT(row.slots[1].x, row.slots[0].x);
            EXPECT_GT(row.slots[1].y, row.slots[0].y);
        } else {
            EXPECT_EQ(row.slots.size(), static_cast<std::size_t>(row.count)) << row.key;
        }
    }
}

TEST_F(EffectsFixture, LampsGlowAdditivelyFromTheirRowAndUnknownKeysShowNothing)
{
    WriteSolidPng("Texture/Effect/背景ランプ/fire01.png", 32, 32, 0xFFFFFFFFu);
    WriteSolidPng("Texture/Effect/背景ランプ/fire02.png", 32, 32, 0xFFFFFFFFu);
    // The "room.png" row has seven lamps. The first glows additively in its table colour at x 230.
    auto* lamps = As<Effects::BgLampEffect>(Start("背景ランプ", "room.png"));
    ASSERT_EQ(lamps->records.size(), 7u);
    EXPECT_EQ(lamps->records[0].board->x, 230);
    EXPECT_EQ(lamps->records[0].board->blendMode, 1);
    EXPECT_EQ(lamps->records[0].board->vertex->colors[0], 0xCCEB4D00u);
    for (int frame = 0; frame < 10; ++frame) Frame();
    // Ten updates at class 1's step of 2 give 255 - 20 = 235. The seventh lamp is steady.
    EXPECT_EQ(Alpha(lamps->records[0].board), 255 - 10 * 2);
    EXPECT_EQ(Alpha(lamps->records[6].board), 255);  // steady
    // An unknown key gives no lamps but still counts as a lasting effect.
    auto* none = As<Effects::BgLampEffect>(Start("背景ランプ", "unknown.png"));
    EXPECT_TRUE(none->records.empty());
    EXPECT_TRUE(Effects::EffectManager::IsLastingEffect(none));
}

TEST_F(EffectsFixture, StarsWaitTheirOwnDelayThenTwinkleWithinTheirBand)
{
    WriteSolidPng("Texture/Effect/背景星/star01.png", 16, 16, 0xFFFFFFFFu);
    auto* sky = As<Effects::BgStarEffect>(Start("背景星", "sky.png"));
    ASSERT_EQ(sky->records.size(), 50u);
    std::vector<int> firstAlpha;
    std::set<int> delays;
    for (const auto& star : sky->records) {
        // Each star waits its own delay of 60 to 89 updates. It sits within the 1024 x 576 screen
        // at scale 0.2, 0.3 or 0.4, with a starting alpha of 206 to 255.
        EXPECT_TRUE(star.delay >= 60 && star.delay <= 89);
        delays.insert(star.delay);
        EXPECT_TRUE(star.board->x >= 0 && star.board->x < 1024 && star.board->y >= 0 && star.board->y < 576);
        const float scale = star.board->scale;
        EXPECT_TRUE(std::fabs(scale - 0.2f) < 1e-6 || std::fabs(scale - 0.3f) < 1e-6 || std::fabs(scale - 0.4f) < 1e-6);
        EXPECT_TRUE(Alpha(star.board) >= 206 && Alpha(star.board) <= 255);
        firstAlpha.push_back(Alpha(star.board));
    }
    EXPECT_GT(delays.size(), 5u);
    std::vector<int> changedAt(sky->records.size(), 0);
    for (int frame = 1; frame <= 300; ++frame) {
        Frame();
        for (std::size_t i = 0; i < sky->records.size(); ++i) {
            const int alpha = Alpha(sky->records[i].board);
            // A star's alpha first changes in the update after its delay, so between 61 and 90.
            // From then on it stays within 150 to 250.
            if (changedAt[i] == 0 && alpha != firstAlpha[i]) changedAt[i] = frame;
            if (changedAt[i] != 0) {
                EXPECT_TRUE(alpha >= 150 && alpha <= 250);
            }
        }
    }
    for (int at : changedAt) EXPECT_TRUE(at >= 61 && at <= 90) << at;
    auto* fixed = As<Effects::BgStarEffect>(Start("背景星", "cliff_night_a.png"));
    // "cliff_night_a.png" has a fixed layout of 18 stars, the first at 40, 110.
    ASSERT_EQ(fixed->records.size(), 18u);
    EXPECT_EQ(fixed->records[0].board->x, 40);
    EXPECT_EQ(fixed->records[0].board->y, 110);
}

// ---- touch and affection ----

TEST_F(EffectsFixture, TheTouchMarkerBlinksAndPulsesThenClosesFromAtMostFullyShown)
{
    WriteSolidPng("Texture/Effect/クリックシステム/click02.png", 256, 256, 0xFFFFFFFFu);
    WriteSolidPng("Texture/Effect/クリックシステム/click03.png", 128, 32, 0xFFFFFFFFu);
    // The marker is driven by hand, outside the effect manager: Initialize, then Update until
    // finished, then Finalize.
    Effects::SkinshipStartEffect marker;
    marker.pointX = 400;
    marker.pointY = 300;
    marker.Initialize();
    // The pictures are centred on the point: the ring at 400 - 256 / 2 = 272, the blink at 400 -
    // 128 / 2 = 336 and 300 - 32 / 2 = 284.
    EXPECT_EQ(marker.ring->x, 272);
    EXPECT_EQ(marker.blink->x, 336);
    EXPECT_EQ(marker.blink->y, 284);
    std::vector<int> blink;
    int restartAt = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        marker.Update();
        // The blink falls 10 per update from 255 (245, 235, 225) and is 0 by update 26. The ring's
        // scale is back to 1 at update 56, and the marker keeps going.
        blink.push_back(Alpha(marker.blink));
        if (restartAt == 0 && marker.ringScale == 1.0f) restartAt = frame;
    }
    EXPECT_EQ(std::vector<int>(blink.begin(), blink.begin() + 3), (std::vector<int>{245, 235, 225}));
    EXPECT_EQ(blink[25], 0);
    EXPECT_EQ(restartAt, 36 + 20);
    EXPECT_FALSE(marker.IsFinished());
    // Closing while the blink value stands above 255.
    marker.blinkAlpha = 290.0f;
    marker.phase = Effects::SkinshipStartEffect::Closing;
    marker.Update();
    EXPECT_EQ(Alpha(marker.blink), 255);
    int frames = 1;
    while (!marker.IsFinished() && frames < 100) {
        marker.Update();
        ++frames;
    }
    // The blink is out after 30 updates; the ring ends when it has grown to 2.5.
    EXPECT_GE(frames, 30);
    // The ring ends at scale 2.5 with alpha 5.
    EXPECT_EQ(marker.ringScale, 2.5f);
    EXPECT_EQ(Alpha(marker.ring), 5);
    marker.Finalize();
}

TEST_F(EffectsFixture, SparklesSpreadFromOnePointAndLiveFiftyOneFrames)
{
    WriteSolidPng("Texture/Effect/キラキラ/pink.png", 448, 128, 0xFFFF80C0u);
    Effects::GlitterFlower flower;
    // With visible 0 the flower spawns nothing.
    flower.Update();  // invisible: nothing
    EXPECT_TRUE(flower.sparkles.empty());
    flower.kind = 1;
    flower.sourceX = 100.0f;
    flower.sourceY = 200.0f;
    flower.spawnRange = 15;
    flower.speed = 3.0f;
    flower.spawnState = Effects::GlitterFlower::Spawning;
    flower.visible = 1;
    int frame = 0;
    while (flower.sparkles.empty()) {
        flower.Update();
        ++frame;
    }
    std::set<std::pair<float, float>> directions;
    // Each sparkle starts at the source with a speed from 1.5 to 4.4 and a direction of its own.
    // Its animation has 12 parts; part 11 is cut at x 256, and each part lasts 200 / 60 = 3 in
    // integer division.
    for (const auto& sparkle : flower.sparkles) {
        EXPECT_EQ(sparkle.x, 100.0f);
        EXPECT_EQ(sparkle.y, 200.0f);
        const float speed = std::hypot(sparkle.velocityX, sparkle.velocityY);
        EXPECT_TRUE(speed >= 1.5f - 1e-4f && speed <= 4.4f + 1e-4f) << speed;
        directions.insert({sparkle.velocityX, sparkle.velocityY});
        EXPECT_EQ(sparkle.animation->parts.size(), 12u);
        EXPECT_EQ(sparkle.animation->parts[11]->source.x, 256);
        EXPECT_EQ(sparkle.animation->parts[0]->duration, 200 / 60);
    }
    EXPECT_EQ(directions.size(), flower.sparkles.size());
    const Effects::Glitter* oldest = &flower.sparkles.front();
    // Stopping spawns nothing new. The oldest sparkle, spawned in the last loop update, lasts 50
    // more updates, all sparkles go in the 51st, and the flower turns idle.
    flower.spawnState = Effects::GlitterFlower::Stopping;
    for (int i = 0; i < 50; ++i) flower.Update();
    EXPECT_EQ(&flower.sparkles.front(), oldest);
    flower.Update();
    EXPECT_TRUE(flower.sparkles.empty());
    EXPECT_EQ(flower.spawnState, Effects::GlitterFlower::SpawnIdle);
}

TEST_F(EffectsFixture, GroomingAndAffectionFollowTheirTimelinesAndEmptyArgumentsEndAtOnce)
{
    WriteSolidPng("Texture/Effect/グルーミング/bad.png", 8, 8, 0xFFFF0000u);
    Effects::GroomingEffect grooming;
    grooming.pointX = 500;
    grooming.pointY = 300;
    grooming.argument = "Bad";
    // "Bad" gives good 0, and the picture is placed 32 left of the point: 500 - 32 = 468.
    grooming.Initialize();
    ASSERT_NE(grooming.picture->board, nullptr);
    EXPECT_EQ(grooming.picture->board->x, 468);
    EXPECT_EQ(grooming.good, 0);
    int updates = 0;
    while (!grooming.IsFinished()) {
        grooming.Update();
        ++updates;
        if (updates == 10) {
            EXPECT_EQ(grooming.picture->state, 1);
            EXPECT_NEAR(grooming.picture->scale, 2.8f, 1e-4);
        }
    }
    // The picture is in state 1 at scale 2.8 at update 10, and reaches 4.0 when it finishes after
    // 23 updates.
    EXPECT_EQ(updates, 23);
    EXPECT_NEAR(grooming.picture->scale, 4.0f, 1e-4);

    // "家族" selects kind 2.
    auto* love = As<Effects::RouteLoveUpEffect>(Start("ルート好感度", "家族"));
    EXPECT_EQ(love->kind, 2);
    int update = 0;
    int dimmed = 0, innerFull = 0, outerFull = 0, lifted = 0;
    while (!Layer(21).empty() && update < 500) {
        Frame();
        ++update;
        if (dimmed == 0 && love->mainState == 5) dimmed = update;
        if (innerFull == 0 && love->inner && love->inner->state == 5) innerFull = update;
        if (outerFull == 0 && love->outer && love->outer->state == 5) outerFull = update;
        if (lifted == 0 && love->mainState == 7) lifted = update;
    }
    // The background dims (mainState 5) at update 13. The inner picture is full at 13 + 10 + 21 =
    // 44 and the outer at 44 + 20 + 19 = 83. The lift (mainState 7) comes at 83 + 20 + 25 = 128,
    // and the effect is gone at 148.
    EXPECT_EQ(dimmed, 13);
    EXPECT_EQ(innerFull, 13 + 10 + 21);
    // The outer picture takes its first step in the frame the inner one's 20-frame hold ends.
    EXPECT_EQ(outerFull, innerFull + 20 + 19);
    EXPECT_EQ(lifted, outerFull + 20 + 25);
    EXPECT_EQ(update, lifted + 20);

    // Without an argument, both effects end within one update and leave layer 21 empty.
    Start("ルート好感度");
    Start("グルーミング");
    Frame();
    EXPECT_TRUE(Layer(21).empty());
}

TEST_F(EffectsFixture, TheRecollectionFramePulsesAndTheDreamHidesTheBase)
{
    WriteSolidPng("Texture/Effect/回想/Kaisou_base.png", 8, 8, 0xFF808080u);
    WriteSolidPng("Texture/Effect/回想/Kaisou_waku.png", 8, 8, 0xFFFFFFFFu);
    // "夢" hides the base at alpha 0, where the plain memory below shows it at 128. The base is
    // scaled 8 and the frame stands at x 256.
    auto* memory = As<Effects::MemoryEffect>(Start("回想", "夢"));
    EXPECT_EQ(Alpha(memory->base), 0);
    EXPECT_EQ(memory->base->scale, 8.0f);
    EXPECT_EQ(memory->frame->x, 256);
    int highest = 0, lowest = 255;
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
        highest = std::max(highest, Alpha(memory->frame));
        // Past the first 130 updates the frame pulses between 64 and 255.
        if (frame > 130) lowest = std::min(lowest, Alpha(memory->frame));
    }
    EXPECT_EQ(highest, 255);
    EXPECT_EQ(lowest, 64);
    auto* plain = As<Effects::MemoryEffect>(Start("回想", ""));
    EXPECT_EQ(Alpha(plain->base), 128);
}

}  // namespace
