// The stage tags on a story screen with real objects on the recording device: placement by
// layer, cell and anchor, fades in normal and skipping play, faces, cheeks, colours, animations,
// accessories and moves.

#include <gtest/gtest.h>

#include <clocale>

#include "StageFixture.h"
#include "controls/Accessory.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/MovieBoard.h"
#include "audio/SoundResources.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "support/SoundFixtures.h"
#include "support/TestMovies.h"
#include "platform/fs/FileSystem.h"
#include "scenario/StageArchive.h"
#include "scenario/commands/EffectCommands.h"

namespace {

using StageTesting::StageFixture;
using Objects::Character;

// Adds nothing to StageFixture. Every helper the tests below call (Set, Run, Frames, OnLayer,
// Count, Logged, NewLines, ClearLog, LogCount) and the `set` command come from there.
class StageCommandsTest : public StageFixture {};

TEST_F(StageCommandsTest, SetPlacesEachKindOnItsLayerAtItsAnchorOrCell)
{
    // Each case reads as follows. `kind` empty means the tag must place nothing on any layer.
    // `logged` null means the tag must log nothing at all. The offsets are checked only for
    // backgrounds; x and y are checked for every kind that is placed.
    const struct {
        const char* position;
        const char* object;
        const char* section;
        int layer;
        const char* kind;
        float x, y, offsetX, offsetY;
        const char* logged;
    } cases[] = {
        {"背景下", "room.png", "right,bottom", 0, "background", 0, 0, 1024, 576, nullptr},
        {"背景上", "sky.png", "  left ,\ttop", 1, "background", 0, 0, -1024, -576, nullptr},
        {"背景下", "sky.png", "x center , middle", 0, "background", 0, 0, 0, 0, nullptr},
        {"背景下", "room.png", "Left,top", 0, "background", 0, 0, 0, 0, "<set> : sectionの指定に誤りがあります(Left,top)"},
        {"立ち絵左", "alice", "", 5, "character", 100, 20, 0, 0, nullptr},
        {"フェイス上", "alice_face", "", 18, "character", 10, 400, 0, 0, nullptr},
        {"イベント下", "ev01.png", "", 14, "event", 0, 0, 0, 0, nullptr},
        {"エフェクト上", "room.png", "", 16, "", 0, 0, 0, 0, nullptr},
        {"UI", "alice", "", 20, "", 0, 0, 0, 0, nullptr},
        {"立ち絵右", "nobody", "", 6, "", 0, 0, 0, 0, "<set>：読み込みに失敗しました。(nobody)"},
        {"", "alice", "", 22, "", 0, 0, 0, 0, "<set> : positionとobjectの指定が必要です。"},
    };
    // The cases show how the section is read. Blanks and tabs around "left" and "top" are
    // accepted. A capitalised "Left" is logged and leaves both offsets at 0. "right,bottom" gives
    // 1024 and 576, and "left,top" gives -1024 and -576. An accessory name on the effect layer, or
    // a character on the UI layer, places nothing and logs nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.object);
        ClearLog();
        // The stage is emptied for each case so that Count(c.layer) == 1 below counts only this
        // case's object.
        scene->objects.DeleteAllObjects();
        Set({{"position", c.position}, {"object", c.object}, {"section", c.section}});
        if (c.logged != nullptr) {
            EXPECT_TRUE(Logged(c.logged));
        } else {
            EXPECT_TRUE(NewLines().empty());
        }
        // A tag that places nothing must leave every layer empty, not just the one named in the
        // case, so a stray placement on another layer also fails.
        if (std::string(c.kind).empty()) {
            for (int layer = 0; layer < LayerCount; ++layer) EXPECT_EQ(Count(layer), 0);
            continue;
        }
        // Exactly one object is asserted, so placed.front() below is that object and not some
        // earlier one.
        ASSERT_EQ(Count(c.layer), 1);
        std::vector<Objects::Object*> placed;
        scene->objects.GetLayerObjects(c.layer, placed);
        Objects::Object* o = placed.front();
        EXPECT_EQ(o->name, c.object);
        EXPECT_EQ(o->layer, c.layer);
        const std::string kind = c.kind;
        // Only backgrounds are checked for alpha 255 at once. A character placed in normal play
        // starts at alpha 0 and fades in (see
        // CharactersFadeInNormalPlayAndAppearAtOnceWhenSkipping).
        if (kind == "background") {
            ASSERT_NE(dynamic_cast<Objects::Background*>(o), nullptr);
            EXPECT_EQ(o->alpha, 255);
            EXPECT_EQ(o->offsetX, c.offsetX);
            EXPECT_EQ(o->offsetY, c.offsetY);
        } else if (kind == "character") {
            ASSERT_NE(dynamic_cast<Character*>(o), nullptr);
        } else {
            ASSERT_NE(dynamic_cast<Objects::EventImage*>(o), nullptr);
        }
        // x and y are the anchor of the position: 100,20 on 立ち絵左, 10,400 on フェイス上, and 0,0 for
        // backgrounds and event pictures.
        EXPECT_EQ(o->x, c.x);
        EXPECT_EQ(o->y, c.y);
    }
}

TEST_F(StageCommandsTest, ABackgroundReplacesOnlyWhatStandsInItsCellAndFinalizesEffectsThere)
{
    // An effect that never finishes and counts its Finalize calls through a pointer to a local. It
    // shows whether a background placed in the same cell ends it through finalisation rather than
    // just dropping it.
    struct Shake : Effects::Effect {
        bool IsFinished() override { return false; }
        void Finalize() override { ++*finalized; }
        int* finalized = nullptr;
    };
    Effects::EffectManager effects;
    int finalized = 0;
    auto* shake = new Shake;
    shake->finalized = &finalized;
    // The effect stands on layer 0, the background layer, with no section, so it shares a cell
    // with the first background set without one.
    scene->objects.AddObject(shake, 0);

    // The first set lands in the effect's cell and finalises it. The second goes to the
    // right-middle cell and replaces nothing. Layer 0 then holds exactly the two backgrounds.
    Set({{"position", "背景下"}, {"object", "room.png"}});
    Set({{"position", "背景下"}, {"object", "sky.png"}, {"section", "right,middle"}});
    EXPECT_EQ(finalized, 1) << "the effect in the cell leaves through its own finalisation";
    ASSERT_EQ(Count(0), 2);
    auto backgrounds = OnLayer<Objects::Background>(0);
    // A failed load is checked before any replacement: the picture already in the cell must not be
    // queued for deletion.
    Set({{"position", "背景下"}, {"object", "missing.png"}});
    EXPECT_TRUE(scene->objects.PendingDeletions().empty()) << "a picture that cannot be loaded replaces nothing";
    Set({{"position", "背景下"}, {"object", "sky.png"}});
    // A replaced background is only queued, not removed: it stays on the layer until the next
    // frame runs the queued deletions.
    EXPECT_EQ(scene->objects.PendingDeletions(), std::vector<Objects::Object*>{backgrounds[0]});
    Frames(1);
    auto after = OnLayer<Objects::Background>(0);
    ASSERT_EQ(after.size(), 2u);
    // The right-middle background kept its place in the layer order, and the new picture came
    // after it.
    EXPECT_EQ(after[0], backgrounds[1]) << "the other cell's background stays";
    EXPECT_EQ(after[1]->name, "sky.png");
}

// How many of this process's open files are `path`: a movie's decoder holds its file open.
int OpenCount(const std::filesystem::path& path)
{
    // The /proc/self/fd entries are symlinks to the resolved paths of open files. The target is
    // made canonical so that a path with symlinks or relative parts still compares equal.
    const auto target = std::filesystem::canonical(path);
    int count = 0;
    // The error_code overload is used so that a system without /proc/self/fd yields a count of 0
    // instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // A descriptor can close between listing and reading, the directory iterator's own one
        // included. The error overload then returns an empty path, which never matches the target.
        std::error_code gone;
        if (std::filesystem::read_symlink(entry.path(), gone) == target) ++count;
    }
    return count;
}

class MovieBackgroundTest : public StageCommandsTest {
protected:
    void SetUp() override
    {
        StageCommandsTest::SetUp();
        // The copy lives under the fixture's root as Resource/Movie/sea.dat. The tests place it
        // with the object name "sea".
        movie = root / "Resource" / "Movie" / "sea.dat";
        std::filesystem::create_directories(movie.parent_path());
        std::filesystem::create_directories(TestSupport::MovieFolder());
        // The movie is made in the shared test folder, copied under the root, and then the shared
        // movies are removed. After that only this copy exists for OpenCount to find.
        TestSupport::MakeMovie("sea.dat", 64, 36, true);
        std::filesystem::copy_file(TestSupport::MovieFolder() / "sea.dat", movie);
        TestSupport::RemoveMovies();
    }
    int Playing()
    {
        int playing = 0;
        // A board counts as playing while its renderer still holds a media control. One that has
        // let its movie go has a null mediaControl.
        for (auto* board : OnLayer<Objects::MovieBoard>(0)) playing += board->renderer.mediaControl != nullptr;
        return playing;
    }

    std::filesystem::path movie;
};

// A movie background replaced in the frame it was placed in gives back its decoder, its thread,
// its sound and its pictures at once; only the stopped object waits for the queued deletion. A
// script that replaces movie backgrounds in a loop thus keeps one movie playing, not one for each
// replacement of the frame.
TEST_F(MovieBackgroundTest, AReplacedMovieBackgroundLetsGoOfItsMovieAtOnce)
{
    constexpr int Replacements = 12;
    std::vector<std::weak_ptr<Platform::Graphics::Texture>> pictures;
    // Round 0 places only a movie. Each later round places a picture and then the movie again in
    // the same default cell. Every movie ever placed stays on the layer until a frame runs, so
    // round i sees i + 1 of them.
    for (int i = 0; i <= Replacements; ++i) {
        if (i > 0) Set({{"position", "背景下"}, {"object", i % 2 == 0 ? "room.png" : "sky.png"}});
        Set({{"position", "背景下"}, {"object", "sea"}});
        auto movies = OnLayer<Objects::MovieBoard>(0);
        ASSERT_EQ(movies.size(), static_cast<std::size_t>(i + 1)) << "the replaced ones wait for the next update";
        ASSERT_NE(movies.back()->renderer.writerFilter, nullptr);
        // Only weak pointers to each movie's frame texture are kept. Their expiry shows which
        // movies gave back their pictures, and the test itself holds none alive.
        pictures.push_back(movies.back()->renderer.writerFilter->texture);
    }
    // Before any frame runs, the twelve replaced movies already have no media control, no open
    // file and no live texture; only the last one keeps all three.
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(OpenCount(movie), 1) << "one decoder holds the movie open";
    EXPECT_EQ(std::count_if(pictures.begin(), pictures.end(), [](const auto& p) { return !p.expired(); }), 1)
        << "one frame texture";
    EXPECT_FALSE(pictures.back().expired());

    // One frame runs the queued deletions. Count(0) == 1 shows that the replaced pictures went
    // too, not just the movie boards.
    Frames(1);
    auto left = OnLayer<Objects::MovieBoard>(0);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_NE(left[0]->renderer.mediaControl, nullptr);
    EXPECT_TRUE(left[0]->renderer.mediaControl->IsRunning()) << "the last one plays on";
    EXPECT_EQ(Count(0), 1);
}

// A movie background stands in the cell its section names, as a picture does: placed there
// again (a loop without a wait), it replaces the movie or picture there; another cell's stays.
TEST_F(MovieBackgroundTest, AMovieBackgroundStandsInItsCellAndReplacesWhatIsThere)
{
    Set({{"position", "背景下"}, {"object", "room.png"}});
    // Twelve movies placed in one cell: each replaces the one before, so only one plays. The
    // picture in the centre cell is left alone.
    for (int i = 0; i < 12; ++i) Set({{"position", "背景下"}, {"object", "sea"}, {"section", "right,middle"}});
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(OpenCount(movie), 1);
    Frames(1);
    auto movies = OnLayer<Objects::MovieBoard>(0);
    ASSERT_EQ(movies.size(), 1u);
    // The right-middle cell gives offsets 1024 and 0, the same values a picture gets in that cell.
    EXPECT_EQ(movies[0]->offsetX, 1024.0f);
    EXPECT_EQ(movies[0]->offsetY, 0.0f);
    auto room = OnLayer<Objects::Background>(0);
    ASSERT_EQ(room.size(), 1u) << "the centre's picture stays";

    const struct {
        const char* object;
        const char* section;
        const char* replaced;  // the name of the one that goes, or none
    } steps[] = {
        {"sky.png", "right,middle", "sea"},
        {"sea", "right , middle", "sky.png"},
        {"sea", "left,top", nullptr},
        {"sea", "center,middle", "room.png"},
        {"sea", "right,middle", "sea"},
    };
    // The steps run in order. A movie replaces a picture at right-middle and then is replaced in
    // turn; a blank after the comma is ignored. Left-top is a new cell, and the centre movie
    // replaces room.png. At the end movies stand in three cells.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.object) + " at " + step.section);
        const int before = Count(0);
        Set({{"position", "背景下"}, {"object", step.object}, {"section", step.section}});
        // Pending deletions are read right after the set and before the frame that runs them, so
        // exactly the one replaced object is seen.
        const auto& pending = scene->objects.PendingDeletions();
        ASSERT_EQ(pending.size(), step.replaced != nullptr ? 1u : 0u);
        if (step.replaced != nullptr) EXPECT_EQ(pending[0]->name, step.replaced);
        Frames(1);
        // After the frame, the layer has the same count when something was replaced and one more
        // when the cell was empty.
        EXPECT_EQ(Count(0), step.replaced != nullptr ? before : before + 1);
    }
    EXPECT_EQ(Playing(), 3) << "one movie in each of three cells";
}

TEST_F(StageCommandsTest, CharactersFadeInNormalPlayAndAppearAtOnceWhenSkipping)
{
    // 表情３ selects face index 2, the third of the full-width face names.
    Set({{"position", "立ち絵左"}, {"object", "alice"}, {"type", "表情３"}});
    auto first = OnLayer<Character>(5);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->faceIndex, 2);
    EXPECT_EQ(first[0]->state, Objects::CharacterFadingIn);
    EXPECT_EQ(first[0]->alpha, 0);
    Frames(7);
    // The fade-in raises alpha by 34 a frame: 7 × 34 = 238. The eighth frame reaches 255 and
    // switches the state to shown.
    EXPECT_EQ(first[0]->alpha, 238);
    Frames(1);
    EXPECT_EQ(first[0]->state, Objects::CharacterShown);

    // A type that is no face name gives face index 0. The old character on the layer starts fading
    // out to deletion while the new one fades in beside it.
    Set({{"position", "立ち絵左"}, {"object", "alice"}, {"type", "no face"}});
    auto both = OnLayer<Character>(5);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1]->faceIndex, 0);
    EXPECT_EQ(both[0]->state, Objects::CharacterFadingOutDelete);
    Frames(1);
    // After one frame the old one has lost 10 (255 → 245) and the new one has gained 34.
    EXPECT_EQ(both[0]->alpha, 245);
    EXPECT_EQ(both[1]->alpha, 34);

    Frames(30);
    // In both skip modes a set removes what stood on the layer at once and shows the new character
    // at full alpha, with no fade.
    for (int mode : {Scenario::ReadSkipRead, Scenario::ReadSkipAll}) {
        conductor->readingMode = mode;
        Set({{"position", "立ち絵左"}, {"object", "alice"}});
        auto now = OnLayer<Character>(5);
        ASSERT_EQ(now.size(), 1u) << "the old ones go at once";
        EXPECT_EQ(now[0]->alpha, 255);
        EXPECT_EQ(now[0]->state, Objects::CharacterShown);
    }
    conductor->readingMode = Scenario::ReadSkipAll;
    // An event picture placed while skipping also shows at full board alpha immediately.
    Set({{"position", "イベント下"}, {"object", "ev01.png"}});
    EXPECT_EQ(OnLayer<Objects::EventImage>(14)[0]->BoardAlpha(), 255);
}

// An event picture that cannot be loaded leaves the stage as it was, as a background or a
// character that cannot be loaded does: the picture shown (or still fading in) stays.
TEST_F(StageCommandsTest, AnEventPictureThatCannotBeLoadedLeavesTheShownOneAlone)
{
    // A file that exists but holds no picture, so the failure is in decoding rather than in
    // finding the file.
    WriteResource("Texture/Event/broken.png", "not a picture");
    const struct {
        const char* object;
        int framesBefore;  // the shown picture's frames of fade-in so far
    } cases[] = {{"missing.png", 16}, {"broken.png", 16}, {"missing.png", 5}, {"broken.png", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " after " + std::to_string(c.framesBefore) + " frames");
        scene->objects.DeleteAllObjects();
        Set({{"position", "イベント下"}, {"object", "ev01.png"}});
        Frames(c.framesBefore);
        // at(0) throws if the picture is missing, which fails the case instead of reading past the
        // end.
        auto* shown = OnLayer<Objects::EventImage>(14).at(0);
        const int alpha = shown->BoardAlpha();
        const int state = shown->fadeState;
        ClearLog();
        Set({{"position", "イベント下"}, {"object", c.object}});
        EXPECT_EQ(OnLayer<Objects::EventImage>(14), std::vector<Objects::EventImage*>{shown});
        EXPECT_EQ(shown->fadeState, state);
        EXPECT_EQ(shown->BoardAlpha(), alpha);
        const auto lines = NewLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("<set>：読み込みに失敗しました。(") + c.object + ")"), 1);
        // The untouched picture goes on fading and reaches 255, and it is still the only picture
        // on the layer.
        Frames(40);
        ASSERT_EQ(OnLayer<Objects::EventImage>(14), std::vector<Objects::EventImage*>{shown});
        EXPECT_EQ(shown->BoardAlpha(), 255);
    }
}

TEST_F(StageCommandsTest, StageTagsActOnlyWhereJumpModeAndTheSelectItemAgree)
{
    const struct {
        int mode;
        bool inside;
        bool acts;
    } cases[] = {{Scenario::ReadNormal, false, true},
                 {Scenario::ReadNormal, true, false},
                 {Scenario::ReadJump, false, false},
                 {Scenario::ReadJump, true, true}};
    for (const auto& c : cases) {
        scene->objects.DeleteAllObjects();
        conductor->readingMode = c.mode;
        conductor->insideSelectItem = c.inside;
        Set({{"position", "立ち絵右"}, {"object", "alice"}});
        Scenario::AccessoryCommand accessory;
        Run(accessory, {{"position", "エフェクト上"}, {"object", "leaf"}});
        EXPECT_EQ(Count(6) + Count(16), c.acts ? 2 : 0) << c.mode << " " << c.inside;
    }
    // Executing with a null screen returns 1 and places nothing, even with valid attributes.
    Scenario::Element element("set", 1);
    element.attributes = {{"position", "立ち絵右"}, {"object", "alice"}};
    EXPECT_EQ(set.Execute(nullptr, element), 1) << "no story screen, nothing to do";
}

// A set still waiting when a voice started carries the voice's targets: a character set on one
// of those layers opens its mouth with that voice; one set elsewhere does not.
TEST_F(StageCommandsTest, ACharacterSetOnAVoiceTargetLayerSpeaksWithTheRunningVoice)
{
    settings->voice.mouseThresholdLow = 2000;
    settings->voice.mouseThresholdHigh = 9000;
    const auto folder = AudioTest::TempFolder("stage-voice-target");
    AudioTest::WriteOgg(folder / "Voice" / "v01.ogg", AudioTest::Tone(1, 8000, 0.5, 437, 20000), 1, 8000);
    // The sound folder is redirected to the temporary one so that "v01" loads from the Ogg written
    // above. The override is cleared after the inner block ends.
    Audio::Resources::Overrides overrides;
    overrides.soundFolder = folder.string() + "/";
    Audio::Resources::SetOverridesForTesting(overrides);
    {
        Audio::SoundManager sound;
        auto device = std::make_unique<Platform::ManualAudioDevice>(8000);
        auto timer = std::make_unique<Platform::ManualTimer>();
        auto* deviceView = device.get();
        auto* timerView = timer.get();
        sound.Initialize(std::move(device), std::move(timer));
        ASSERT_TRUE(sound.Load("v01", 2));
        sound.Play("v01", 0);
        // The list names 立ち絵左 and 立ち絵右 with a blank after the comma. The character on 立ち絵右 (layer
        // 6) is a target; the one on 立ち絵中 (layer 9) is not.
        const std::string targets = "立ち絵左, 立ち絵右";
        Set({{"position", "立ち絵右"}, {"object", "alice"}, {"voicetarget", targets}, {"voicefile", "v01"}});
        Set({{"position", "立ち絵中"}, {"object", "alice"}, {"voicetarget", targets}, {"voicefile", "v01"}});
        Character* target = OnLayer<Character>(6)[0];
        Character* other = OnLayer<Character>(9)[0];
        int opened = 0;
        int otherOpened = 0;
        // Six ticks, each advancing the manual device by 50 and ticking the timer once. A frame
        // counts as an open mouth when the selected mouth frame is non-zero.
        for (int tick = 0; tick < 6; ++tick) {
            deviceView->Advance(50);
            timerView->Tick();
            opened += target->mouths.selectedFrame != 0;
            otherOpened += other->mouths.selectedFrame != 0;
        }
        EXPECT_GT(opened, 0);
        EXPECT_EQ(otherOpened, 0);
        // The characters are removed while the sound manager in this block still exists.
        scene->objects.DeleteAllObjects();
    }
    Audio::Resources::SetOverridesForTesting({});
    std::filesystem::remove_all(folder);
}

TEST_F(StageCommandsTest, FaceNamesAreTheThirtyFullWidthOnes)
{
    const struct {
        const char* name;
        int index;
    } cases[] = {{"表情１", 0}, {"表情９", 8}, {"表情１０", 9}, {"表情３０", 29}, {"表情30", -1},
                 {"表情３１", -1}, {"表情", -1}, {"", -1}, {"表情１ ", -1}};
    // Only the full-width digits １ to ３０ after 表情 are names, giving 0 to 29. Half-width digits,
    // ３１, a missing number, an empty string and a trailing blank all give -1.
    for (const auto& c : cases) EXPECT_EQ(Scenario::FaceChangeCommand::GetFaceIndex(c.name), c.index) << c.name;
}

TEST_F(StageCommandsTest, CharacterTagsLogEveryMistakeAndChangeNothing)
{
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Set({{"position", "背景下"}, {"object", "room.png"}});
    Scenario::FaceChangeCommand face;
    Scenario::CheekChangeCommand cheek;
    Scenario::ObjectColorCommand color;
    Scenario::AnimationCommand animation;
    Scenario::AccessoryCommand accessory;
    const struct {
        Scenario::ScriptCommand* command;
        std::map<std::string, std::string> attributes;
        std::string logged;
    } cases[] = {
        {&face, {}, "<facechange>：objectの指定が必要です。"},
        {&face, {{"object", "room.png"}, {"type", "表情１"}}, "<facechange>：キャラクターが見つかりません。(room.png)"},
        {&face, {{"object", "alice"}, {"type", "表情30"}}, "<facechange>：無効なインデックスが指定されました。(表情30)"},
        {&cheek, {{"type", "照れ"}}, "<cheekchange>：objectの指定が必要です。"},
        {&cheek, {{"object", "alice"}}, "<cheekchange>：typeの指定が必要です。(alice)"},
        {&cheek, {{"object", "alice"}, {"type", "照れ"}, {"visible", "yes"}},
         "<cheekchange>：visibleに不明な値が指定されました。yes)"},
        {&cheek, {{"object", "bob"}, {"type", "照れ"}}, "<cheekchange>：キャラクターが見つかりません。(bob)"},
        {&cheek, {{"object", "room.png"}, {"type", "照れ"}}, "<cheekchange>：キャラクターではありません。(room.png)"},
        {&color, {{"alpha", "3"}}, "<objectcolor>：オブジェクトの指定が必要です。"},
        {&color, {{"object", "bob"}}, "<objectcolor>：オブジェクトがありません。(bob)"},
        {&color, {{"object", "alice"}, {"color", "ff0000,00ff00"}, {"alpha", "7"}},
         "<objectcolor>：色指定に誤りがあります。(ff0000,00ff00)"},
        {&animation, {{"type", "wave"}}, "<animation>：objectの指定が必要です。"},
        {&animation, {{"object", "bob"}, {"type", "wave"}}, "<animation>：指定のobjectが存在しません。(bob)"},
        {&animation, {{"object", "alice"}}, "<animation>：typeの指定が必要です。"},
        {&animation, {{"object", "alice"}, {"type", "dance"}}, "<animation>：指定のアニメーションが存在しません。(dance)"},
        {&accessory, {{"position", "UI"}}, "<accessory>：objectの指定が必要です。"},
        {&accessory, {{"object", "leaf"}}, "<accessory>：positionの指定が必要です。"},
        {&accessory, {{"object", "leaf"}, {"position", "空"}}, "<accessory>：不明なレイヤーです。(空)"},
        {&accessory, {{"object", "nothing"}, {"position", "UI"}},
         "<accessory>：読み込みに失敗しました(" + Platform::Fs::ToPosixPath(EnginePath("Object/Accessory/nothing.qvobj")) + ")"},
        {&accessory, {{"object", "notleaf"}, {"position", "UI"}},
         "<accessory>：アクセサリーではないオブジェクトが指定されています。(notleaf)"},
    };
    // alice was set in normal play with no frames run, so she is still at alpha 0 and fading in
    // when the cases run.
    Character* alice = OnLayer<Character>(5)[0];
    for (const auto& c : cases) {
        ClearLog();
        Run(*c.command, c.attributes);
        // Each bad tag must log exactly its one message and nothing more.
        EXPECT_EQ(NewLines(), std::vector<std::string>{c.logged});
    }
    // None of the cases changed alice. The colour case with alpha 7 was refused for its colour, so
    // the alpha stays at 0. Nothing was placed on layer 20 either.
    EXPECT_EQ(alice->faceIndex, 0);
    EXPECT_EQ(alice->alpha, 0) << "a bad colour leaves the alpha alone too";
    EXPECT_EQ(alice->cheeks.shown, 0);
    EXPECT_EQ(Count(20), 0);
}

TEST_F(StageCommandsTest, FaceCheekAndColourChangeTheCharacter)
{
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Character* alice = OnLayer<Character>(5)[0];
    Scenario::FaceChangeCommand face;
    Scenario::CheekChangeCommand cheek;
    Scenario::ObjectColorCommand color;
    // 表情２ gives face index 1.
    Run(face, {{"object", "alice"}, {"type", "表情２"}});
    EXPECT_EQ(alice->faceIndex, 1);
    Run(cheek, {{"object", "alice"}, {"type", "赤面"}, {"visible", "on"}});
    EXPECT_EQ(alice->cheeks.selectedPart, 1);
    EXPECT_EQ(alice->cheeks.shown, 1);
    Run(cheek, {{"object", "alice"}, {"type", "照れ"}});
    EXPECT_EQ(alice->cheeks.selectedPart, 0);
    EXPECT_EQ(alice->cheeks.shown, 0) << "no \"visible\" hides the cheek";

    // Two frames leave alice mid-fade-in. An objectcolor alpha then ends the fade at that alpha
    // instead of letting it run on to 255.
    Frames(2);
    Run(color, {{"object", "alice"}, {"color", "123456"}, {"alpha", "100"}});
    EXPECT_EQ(alice->alpha, 100);
    EXPECT_EQ(alice->state, Objects::CharacterShown) << "the fade-in stops at the given alpha";
    for (std::uint32_t corner : alice->cornerColors) EXPECT_EQ(corner, 0x123456u);
    // Colours are split at commas and blanks. The first three fill corners 0, 2 and 1 (left-top,
    // right-top, left-bottom), and the fourth fills corner 3. An alpha of 300 is held to 255, and
    // -5 below is held to 0.
    Run(color, {{"object", "alice"}, {"color", "000001, 000002 000003,fffffff"}, {"alpha", "300"}});
    EXPECT_EQ(alice->cornerColors[0], 1u);  // left-top
    EXPECT_EQ(alice->cornerColors[2], 2u);  // right-top
    EXPECT_EQ(alice->cornerColors[1], 3u);  // left-bottom
    EXPECT_EQ(alice->cornerColors[3], 0xFFFFFFu) << "six digits at most";
    EXPECT_EQ(alice->alpha, 255);
    Run(color, {{"object", "alice"}, {"alpha", "-5"}});
    EXPECT_EQ(alice->alpha, 0);
    // Each colour as "%6x" reads it: a sign and a "0x" are taken, within the six characters.
    Run(color, {{"object", "alice"}, {"color", "0x12,-1 +ff 0X00ff00"}});
    EXPECT_EQ(alice->cornerColors[0], 0x12u);
    // "-1" is read as a negative number and stored in the unsigned corner, giving 0xFFFFFFFF.
    EXPECT_EQ(alice->cornerColors[2], 0xFFFFFFFFu);
    EXPECT_EQ(alice->cornerColors[1], 0xFFu);
    // "0X00ff00" is cut to its first six characters, "0X00ff", so it gives 0xFF and the trailing
    // "00" is never read.
    EXPECT_EQ(alice->cornerColors[3], 0xFFu);
}

TEST_F(StageCommandsTest, AnimationsStartAndStopWithTheFirstOfTheirListReset)
{
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Character* alice = OnLayer<Character>(5)[0];
    Scenario::AnimationCommand animation;
    auto& back = alice->backAnimations;
    // Before any tag, the first back animation is visible. It is set looping at part 1 so the test
    // can show that the later stop resets it.
    ASSERT_EQ(back[0]->visible, 1);
    back[0]->playMode = Objects::Animation::Looping;
    back[0]->currentPart = 1;
    // Starting glow (back[2]) stops and hides the first animation of the back list.
    Run(animation, {{"object", "alice"}, {"type", "glow"}, {"loop", "on"}});
    EXPECT_EQ(back[2]->playMode, Objects::Animation::Looping);
    EXPECT_EQ(back[2]->visible, 1);
    EXPECT_EQ(back[0]->playMode, Objects::Animation::Stopped);
    EXPECT_EQ(back[0]->visible, 0);
    // Stopping glow brings the first back animation back into view and resets it to part 0.
    Run(animation, {{"object", "alice"}, {"type", "glow"}, {"state", "off"}});
    EXPECT_EQ(back[2]->playMode, Objects::Animation::Stopped);
    EXPECT_EQ(back[2]->visible, 1) << "a stopped animation keeps its frame and visibility";
    EXPECT_EQ(back[0]->visible, 1);
    EXPECT_EQ(back[0]->currentPart, 0);
    // Without "loop", tears (front[1]) plays once.
    Run(animation, {{"object", "alice"}, {"type", "tears"}});
    EXPECT_EQ(alice->frontAnimations[1]->playMode, Objects::Animation::Once);

    Scenario::AccessoryCommand accessory;
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}});
    Run(animation, {{"object", "leaf"}, {"type", "spin"}, {"loop", "on"}});
    EXPECT_EQ(OnLayer<Controls::Accessory>(16)[0]->animations[0]->playMode, Objects::Animation::Looping);
}

TEST_F(StageCommandsTest, AccessoriesStartAtTheAnchorOrTheGivenPointAndReadRealsInAnyLocale)
{
    // Under a locale whose decimal mark is a comma (scripts/setup.sh makes one).
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The assertion fails when the locale is missing. Then LC_NUMERIC is never changed, so there
    // is nothing to restore.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the locale de_DE.UTF-8 is missing";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    Scenario::AccessoryCommand accessory;
    // The tag runs under the comma locale, so "1.5" and "-0.25" must be read with a dot whatever
    // the locale says.
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", "300"}, {"movex", "1.5"},
                    {"movey", "-0.25"}, {"jumpblock", "b"}, {"jumpfile", "f"}});
    const double scanned = Scenario::ScanReal(" +2.5e1");
    // The previous locale is restored before any expectation, so a failed check cannot leave later
    // tests under the comma locale.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(scanned, 25.0);
    auto leaves = OnLayer<Controls::Accessory>(16);
    ASSERT_EQ(leaves.size(), 1u);
    Controls::Accessory* leaf = leaves[0];
    EXPECT_EQ(leaf->x, 300.0f);
    // Only x was given, so y is the anchor's 60. Further down, only y is given and x is the
    // anchor's 50.
    EXPECT_EQ(leaf->y, 60.0f) << "only x was given: y is the anchor's";
    EXPECT_EQ(leaf->startX, 300.0f);
    EXPECT_EQ(leaf->moveX, 1.5f);
    EXPECT_EQ(leaf->moveY, -0.25f);
    EXPECT_EQ(leaf->jumpFile, "f");
    EXPECT_EQ(leaf->jumpBlock, "b");
    EXPECT_EQ(leaf->fadeMode, Controls::AccessoryFadingIn);
    // A normal placement fades in by 16 a frame. Placing inside a select item while jumping sets
    // the step to 255, which shows the accessory at once.
    EXPECT_EQ(leaf->fadeStep, 16);
    EXPECT_NE(leaf->exitX, leaf->entryX) << "the flight path is computed";

    conductor->readingMode = Scenario::ReadJump;
    conductor->insideSelectItem = true;
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"y", "5"}});
    EXPECT_EQ(OnLayer<Controls::Accessory>(16)[1]->fadeStep, 255);
    EXPECT_EQ(OnLayer<Controls::Accessory>(16)[1]->x, 50.0f);
    // Text that is no number, "nan" included, is read as 0.
    EXPECT_EQ(Scenario::ScanReal("x1"), 0.0);
    EXPECT_EQ(Scenario::ScanReal("nan"), 0.0);
}

// The same accessory placed at the same place again and again (a script looping without a wait)
// stops at a few copies, logged once until one is placed again; other places, and copies on their
// way out, do not count.
TEST_F(StageCommandsTest, TheSameAccessoryAtTheSamePlaceStopsAtItsLimit)
{
    Scenario::AccessoryCommand accessory;
    const std::size_t limit = Scenario::AccessoryCommand::MaxSameAccessories;
    const std::string refused =
        "accessory leaf not placed: " + std::to_string(limit) + " of it fly from that place on that layer already";
    // A thousand placements with one name, one layer and one start point leave exactly `limit`
    // copies and log the refusal once.
    for (int i = 0; i < 1000; ++i) Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", "0"}});
    EXPECT_EQ(OnLayer<Controls::Accessory>(16).size(), limit);
    EXPECT_EQ(LogCount(refused), 1);

    // A different x is another start point, and エフェクト下 is another layer (2), so neither counts
    // against the full place.
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", "8"}});
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト下"}, {"x", "0"}});
    EXPECT_EQ(OnLayer<Controls::Accessory>(16).size(), limit + 1) << "another place";
    EXPECT_EQ(OnLayer<Controls::Accessory>(2).size(), 1u) << "another layer";

    // A copy marked for deletion stays on the layer until a frame but no longer counts. One more
    // is placed, and the layer briefly holds limit + 2.
    scene->objects.MarkForDelete(OnLayer<Controls::Accessory>(16)[0]);
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", "0"}});
    EXPECT_EQ(OnLayer<Controls::Accessory>(16).size(), limit + 2) << "a copy on its way out makes room";
    // The placement after that is refused again and logged a second time, since a placement
    // succeeded in between.
    Run(accessory, {{"object", "leaf"}, {"position", "エフェクト上"}, {"x", "0"}});
    EXPECT_EQ(LogCount(refused), 2);
}

// A script that takes objects off faster than they fade (a replacement, a clear, a transparent
// move, in a loop without a wait) keeps at most MaxLeavingPerLayer of them on their way out per
// layer: beyond it the oldest go at once. Ten passes a frame on the engine's frames.
TEST_F(StageCommandsTest, ObjectsTakenOffFasterThanTheyFadeLeaveAFewAtATime)
{
    const int bound = static_cast<int>(Objects::ObjectManager::MaxLeavingPerLayer);
    Scenario::ObjectColorCommand color;
    Scenario::ClearCommand clear;
    Scenario::MoveCommand move;
    Scenario::AccessoryCommand accessory;
    using Attributes = std::map<std::string, std::string>;
    using Tag = std::pair<Scenario::ScriptCommand*, Attributes>;
    // Setting alpha 255 ends the fade-in at once, so the next set in the pass finds a fully shown
    // character to replace.
    const Tag opaque{&color, {{"object", "alice"}, {"alpha", "255"}}};
    const struct {
        const char* what;
        std::vector<Tag> pass;
        int layer;
        // `leaving` is the most objects fading out at once. `shown` is what stays after the last
        // pass has faded out.
        int leaving;  // the most leaving the layer together
        int shown;    // what stands there besides after a pass
    } cases[] = {
        {"character replaced after an alpha", {{&set, {{"position", "立ち絵右"}, {"object", "alice"}}}, opaque}, 6, bound, 1},
        {"face replaced after an alpha",
         {{&set, {{"position", "フェイス上"}, {"object", "alice_face"}}},
          {&color, {{"object", "alice_face"}, {"alpha", "255"}}}},
         18,
         bound,
         1},
        {"event picture replaced", {{&set, {{"position", "イベント下"}, {"object", "ev01.png"}}}}, 14, bound, 1},
        {"character cleared",
         {{&set, {{"position", "立ち絵右"}, {"object", "alice"}}},
          opaque,
          {&clear, {{"target", "object"}, {"argument", "立ち絵右"}}}},
         6,
         bound,
         0},
        {"event picture cleared",
         {{&set, {{"position", "イベント上"}, {"object", "ev01.png"}}},
          {&clear, {{"target", "object"}, {"argument", "イベント上"}}}},
         15,
         bound,
         0},
        {"accessory cleared",
         {{&accessory, {{"object", "leaf"}, {"position", "エフェクト上"}}},
          {&clear, {{"target", "accessory"}, {"argument", "エフェクト上"}}}},
         16,
         bound,
         0},
        {"character moved away transparent",
         {{&set, {{"position", "立ち絵左"}, {"object", "alice"}}},
          opaque,
          {&move, {{"source", "立ち絵左"}, {"destination", "立ち絵右"}, {"transparent", "on"}}}},
         6,
         bound,
         0},
        {"background moved away transparent",
         {{&set, {{"position", "背景下"}, {"object", "room.png"}}},
          {&move, {{"source", "背景下"}, {"destination", "100,0"}, {"transparent", "on"}}}},
         0,
         1,  // the next background set in the cell replaces the one leaving it
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->objects.DeleteAllObjects();
        int most = 0;
        int leaving = 0;
        // Forty frames of ten passes each. After every pass, the layer's total and its count of
        // leaving objects are sampled, and the maximum of each is kept.
        for (int frame = 0; frame < 40; ++frame) {
            for (int pass = 0; pass < 10; ++pass) {
                for (const auto& [command, attributes] : c.pass) Run(*command, attributes);
                most = std::max(most, Count(c.layer));
                std::vector<Objects::Object*> all;
                scene->objects.GetLayerObjects(c.layer, all);
                leaving = std::max(leaving, static_cast<int>(std::count_if(all.begin(), all.end(), [](auto* o) {
                                                                  return o->Leaving();
                                                              })));
            }
            Frames(1);
        }
        EXPECT_EQ(leaving, c.leaving);
        // The greatest total is the cap on leaving objects plus what stands shown, so nothing
        // beyond the cap piles up between frames.
        EXPECT_EQ(most, c.leaving + c.shown);
        Frames(300);
        // After 300 frames, every leaving object has faded out to the end.
        EXPECT_EQ(Count(c.layer), c.shown) << "those leaving fade out to the end";
    }

    // What starts to leave is not cut: two characters on a layer (after a move) fade out
    // together on a replacement and fade on when the layer is replaced again.
    scene->objects.DeleteAllObjects();
    // Both characters are placed and moved while skipping, so they stand fully shown on layer 5
    // before normal play resumes.
    conductor->readingMode = Scenario::ReadSkipAll;
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Set({{"position", "立ち絵右"}, {"object", "alice"}});
    Run(move, {{"source", "立ち絵右"}, {"destination", "立ち絵左"}});
    conductor->readingMode = Scenario::ReadNormal;
    const auto pair = OnLayer<Character>(5);
    ASSERT_EQ(pair.size(), 2u);
    // Both characters of the pair start fading out, and a new one starts fading in.
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Frames(3);
    // After three frames, the pair is at 255 - 3 × 10 = 225. The one faded in for three frames is
    // at 3 × 34 = 102. This set starts that one fading out too and adds a fourth.
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    auto now = OnLayer<Character>(5);
    ASSERT_EQ(now.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(now[i], pair[i]);
        EXPECT_EQ(now[i]->state, Objects::CharacterFadingOutDelete);
        EXPECT_EQ(now[i]->alpha, 225) << "fading on from where it was";
    }
    EXPECT_EQ(now[2]->state, Objects::CharacterFadingOutDelete);
    EXPECT_EQ(now[2]->alpha, 102) << "the one that faded in three frames fades out from there";
    conductor->readingMode = Scenario::ReadSkipRead;
    // A set while skipping removes at once every object on the layer, including those still fading
    // out.
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    EXPECT_EQ(OnLayer<Character>(5).size(), 1u) << "skipping, what was leaving goes at once too";
    conductor->readingMode = Scenario::ReadNormal;

    // A slot with three pictures on one layer comes back whole, each counted as placed.
    scene->objects.DeleteAllObjects();
    Scenario::ObjectRow row;
    row.layer = 14;
    row.name = "ev01.png";
    // Three rows loaded onto one layer each add a picture, and none replaces another.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Scenario::LoadEventImage(scene.get(), row)) << i;
    EXPECT_EQ(Count(14), 3);
}

// A clear with a fade and a set on the same layer, either way round: what leaves fades out over
// its own time beside the new one's fade-in, and goes when its fade ends, not before.
TEST_F(StageCommandsTest, WhatAClearOrASetTakesOffFadesOutOverItsOwnTime)
{
    settings->system.gameFps = 60;  // a fade of t ms takes t / 60 frames
    Scenario::ClearCommand clear;
    using Attributes = std::map<std::string, std::string>;
    const Attributes picture{{"position", "イベント下"}, {"object", "ev01.png"}};
    const Attributes character{{"position", "立ち絵左"}, {"object", "alice"}};
    const Attributes clearPicture{{"target", "object"}, {"argument", "イベント下"}, {"fadetime", "1500"}};
    const Attributes clearCharacter{{"target", "object"}, {"argument", "立ち絵左"}, {"fadetime", "3000"}};
    const struct {
        const char* what;
        int layer;
        const Attributes& place;
        int shownAfter;  // frames from placing to the full alpha
        Scenario::ScriptCommand* first;
        const Attributes& firstAttributes;
        int gap;  // frames between the two
        Scenario::ScriptCommand* second;
        const Attributes& secondAttributes;
        int mid, midAlpha, end;  // frames after the second, the first one's alpha then, its last frame
    } cases[] = {
        // 25 frames: 255 / 25 = 10 a frame, gone in 26.
        {"picture cleared, then replaced", 14, picture, 16, &clear, clearPicture, 0, &set, picture, 12, 135, 26},
        // 50 frames: 5 a frame, gone in 51.
        {"character cleared, then replaced", 5, character, 8, &clear, clearCharacter, 0, &set, character, 25, 130, 51},
        // Fading out by 16 for 4 frames, then the clear's 191 / 25 = 7 a frame: gone in 28.
        {"picture replaced, then cleared", 14, picture, 16, &set, picture, 4, &clear, clearPicture, 12, 107, 28},
        // Fading out by 10 for 4 frames, then the clear's 215 / 50 = 4 a frame: gone in 54.
        {"character replaced, then cleared", 5, character, 8, &set, character, 4, &clear, clearCharacter, 25, 115, 54},
    };
    auto alphaOf = [](Objects::Object* o) {
        auto* picture = dynamic_cast<Objects::EventImage*>(o);
        // An event picture's visible alpha is its board alpha, not the object's alpha field.
        return picture != nullptr ? picture->BoardAlpha() : o->alpha;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->objects.DeleteAllObjects();
        Run(set, c.place);
        // After shownAfter frames, the first object is at full alpha: 16 frames for a picture, and
        // 8 for a character at 34 a frame.
        Frames(c.shownAfter);
        std::vector<Objects::Object*> placed;
        scene->objects.GetLayerObjects(c.layer, placed);
        ASSERT_EQ(placed.size(), 1u);
        Objects::Object* first = placed[0];
        ASSERT_EQ(alphaOf(first), 255);
        Run(*c.first, c.firstAttributes);
        Frames(c.gap);
        Run(*c.second, c.secondAttributes);
        // The object that faded out is still at the front of the layer, before the one newly
        // placed.
        auto present = [&] { return OnLayer<Objects::Object>(c.layer).front() == first; };
        ASSERT_TRUE(present()) << "still there after the second";
        EXPECT_TRUE(first->Leaving());
        Frames(c.mid);
        ASSERT_TRUE(present()) << "mid-way through its fade";
        // Picture cleared: 255 - 12 × 10 = 135. Character cleared: 255 - 25 × 5 = 130. Picture
        // replaced then cleared: 191 - 12 × 7 = 107. Character replaced then cleared: 215 - 25 × 4
        // = 115.
        EXPECT_EQ(alphaOf(first), c.midAlpha);
        // Runs up to the frame just before the fade's end. The object must still be there with
        // alpha above 0.
        Frames(c.end - 1 - c.mid);
        ASSERT_TRUE(present()) << "to the last frame of its fade";
        EXPECT_GT(alphaOf(first), 0);
        Frames(1);
        // On the final frame, the object is gone: the layer is empty or another object heads it.
        EXPECT_TRUE(OnLayer<Objects::Object>(c.layer).empty() || !present()) << "gone at the end of its fade";
    }
}

TEST_F(StageCommandsTest, MoveFramesAndCurves)
{
    const struct {
        const char* speed;
        int frames;
    } speeds[] = {{"", 60},   {"1", 3000}, {"0", 3000}, {"abc", 3000}, {"2", 1500}, {"10", 299}, {"25", 120},
                  {"30", 99}, {"50", 60},  {"51", 55},  {"60", 33},    {"75", 20},  {"90", 14},  {"99", 12},
                  {"100", 12}, {"200", 12}};
    // An empty speed gives 60 frames. "0", "1" and text all give the slowest 3000. From "99"
    // upwards every speed gives 12.
    for (const auto& s : speeds) EXPECT_EQ(Scenario::MoveCommand::GetMoveFrames(s.speed), s.frames) << s.speed;

    // Halfway through 60 frames from x 100 to x 600 (the first update shows the start): a line
    // has gone half the way, "acc" a quarter and "dec" three quarters.
    const struct {
        // For x from 100 to 600 at the halfway frame: "line" is at 100 + 250 = 350, "acc" at 100 +
        // 125 = 225, and "dec" at 100 + 375 = 475. An unknown curve moves as a line.
        const char* curve;
        float halfway;
    } curves[] = {{"line", 350.0f}, {"acc", 225.0f}, {"dec", 475.0f}, {"other", 350.0f}};
    Scenario::MoveCommand move;
    for (const auto& c : curves) {
        scene->objects.DeleteAllObjects();
        // The character is set while skipping so it is already at full alpha before the move
        // starts in normal play.
        conductor->readingMode = Scenario::ReadSkipAll;
        Set({{"position", "立ち絵左"}, {"object", "alice"}});
        conductor->readingMode = Scenario::ReadNormal;
        Run(move, {{"source", "立ち絵左"}, {"destination", "立ち絵右"}, {"fcurve", c.curve}});
        auto moved = OnLayer<Character>(6);
        // The move puts the character on the destination's layer (6) at once, while its x still
        // travels.
        ASSERT_EQ(moved.size(), 1u) << "re-layered at once";
        EXPECT_EQ(Count(5), 0);
        // Frame 31 is the halfway point, because the first of the 61 updates shows the start.
        // Thirty more reach 600 exactly.
        Frames(31);
        EXPECT_NEAR(moved[0]->x, c.halfway, 0.01f) << c.curve;
        Frames(30);
        EXPECT_EQ(moved[0]->x, 600.0f);
    }
}

TEST_F(StageCommandsTest, MovesWhileSkippingFinishAtOnceAndLongFadesStillEnd)
{
    Scenario::MoveCommand move;
    conductor->readingMode = Scenario::ReadSkipRead;
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    Run(move, {{"source", "立ち絵左"}, {"destination", "立ち絵中"}, {"speed", "20"}});
    auto moved = OnLayer<Character>(9);
    ASSERT_EQ(moved.size(), 1u);
    // While skipping, a move ends at once at its destination's anchor, x 0 for 立ち絵中.
    EXPECT_EQ(moved[0]->x, 0.0f);
    Run(move, {{"source", "立ち絵中"}, {"destination", "立ち絵右"}, {"transparent", "on"}});
    EXPECT_EQ(Count(9) + Count(6), 0) << "a transparent move while skipping removes at once";

    // A transparent move of 3000 frames: the fade step is 1, not 0, so the character goes.
    conductor->readingMode = Scenario::ReadNormal;
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    // Eight frames finish the fade-in, so the transparent move starts its fade-out from 255.
    Frames(8);
    Run(move, {{"source", "立ち絵左"}, {"destination", "立ち絵右"}, {"speed", "0"}, {"transparent", "on"}});
    ASSERT_EQ(OnLayer<Character>(6).size(), 1u);
    // Speed "0" gives 3000 frames, and 255 spread over those would round to a step of 0. The step
    // is held at 1, so 255 frames of fading remove the character.
    EXPECT_EQ(OnLayer<Character>(6)[0]->fadeStep, 1);
    Frames(256);
    EXPECT_EQ(Count(6), 0);

    // A destination that names no layer is refused; the character stays where it was.
    Set({{"position", "立ち絵左"}, {"object", "alice"}});
    // A destination naming no layer leaves the character on its layer with its move counter at -1.
    ClearLog();
    Run(move, {{"source", "立ち絵左"}, {"destination", "どこか"}});
    EXPECT_TRUE(Logged("<move>：不明なレイヤーです。(destination:どこか)"));
    EXPECT_EQ(OnLayer<Character>(5).size(), 1u);
    EXPECT_EQ(OnLayer<Character>(5)[0]->moveCounter, -1);

    // A move without a destination, and one whose source names no layer, each log their own
    // message.
    for (auto [attributes, logged] : std::vector<std::pair<std::map<std::string, std::string>, std::string>>{
             {{{"source", "立ち絵左"}}, "<move>：sourceとdestinationの指定が必要です。"},
             {{{"source", "どこ"}, {"destination", "立ち絵右"}}, "<move>：不明なレイヤーです。(src:どこ)"},
         }) {
        ClearLog();
        Run(move, attributes);
        EXPECT_TRUE(Logged(logged)) << logged;
    }
}

TEST_F(StageCommandsTest, BackgroundsMoveToAPointOrFadeOutOnTheWay)
{
    Scenario::MoveCommand move;
    Set({{"position", "背景下"}, {"object", "room.png"}});
    // "-100, 50" is read as a point with a blank after the comma. Speed 50 gives 60 frames, and
    // the first update shows the start, so 61 frames reach the point.
    Run(move, {{"source", "背景下"}, {"destination", "-100, 50"}, {"speed", "50"}});
    auto room = OnLayer<Objects::Background>(0)[0];
    Frames(61);
    EXPECT_EQ(room->x, -100.0f);
    EXPECT_EQ(room->y, 50.0f);

    ClearLog();
    // "40" has no y and is logged as an invalid destination. The transparent fade still starts at
    // 1 a frame, since speed 1 gives 3000 frames.
    Run(move, {{"source", "背景下"}, {"destination", "40"}, {"transparent", "on"}, {"speed", "1"}});
    EXPECT_TRUE(Logged("<move>：移動先の指定が不正です。(destination:40)"));
    EXPECT_EQ(room->fadeStep, 1);
    Frames(255);
    EXPECT_EQ(Count(0), 0) << "faded out by 1 a frame and gone";

    // Jumping inside a select item, a move ends at once. "7 8" is read as a point split at a
    // blank, and a transparent move removes the background at once.
    conductor->readingMode = Scenario::ReadJump;
    conductor->insideSelectItem = true;
    Set({{"position", "背景下"}, {"object", "room.png"}});
    Run(move, {{"source", "背景下"}, {"destination", "7 8"}});
    EXPECT_EQ(OnLayer<Objects::Background>(0)[0]->x, 7.0f);
    Run(move, {{"source", "背景下"}, {"destination", "0,0"}, {"transparent", "on"}});
    EXPECT_EQ(Count(0), 0);
}

}  // namespace
