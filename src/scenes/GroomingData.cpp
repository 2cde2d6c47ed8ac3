// The grooming screen's data and staging: the character sets, their standing pictures pose by
// pose and their clickable regions from the game database, the ten character buttons and their
// unlocking, the placing of a pose's characters with their animations, the periodic replay of
// those animations and the set's background.

#include <algorithm>
#include <map>

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/ObjectLoader.h"
#include "objects/ObjectManager.h"
#include "platform/system/Clock.h"
#include "scenario/commands/CharacterCommands.h"
#include "scenario/commands/StageCommands.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/GroomingScene.h"
#include "utility/Random.h"
#include "utility/TextUtility.h"

namespace Scenes {
namespace {

// Each row is a (flag, button) pair: BindCharacterButtons keys on column 1 and stores column 0.
constexpr const char* ButtonFlagsQuery = "select flag, button from groominginfo";
constexpr const char* InfosQuery =
    "select name, flag, waitvoice1, waitvoice2, cleargraphic, clearvoice, gameovervoice, button, faceicon, background "
    "from groominginfo";
// CharactersHead and ClicksHead both end with an open parenthesis; InListStatement appends one
// placeholder per name and the closing parenthesis.
constexpr const char* CharactersHead =
    "select objectfile, position, face, cheek, loweranimation, upperanimation, status from groomingcharacter where name in (";
constexpr const char* ClicksHead =
    "select name, x, y, width, height, good, point, voice, status from groomingclick where name in (";
// Every placed character gets this as its fadeStep while it fades in from alpha 0.
constexpr int FadeInStep = 34;
constexpr int BackgroundLayer = 0;

// The statement of an IN-list query with every name bound; null when it cannot be prepared.
std::unique_ptr<SQLite::PreparedStatement> PrepareForNames(const char* head, const std::vector<std::string>& names)
{
    SQLite::Connection* db = OpenGameDatabase();
    // An empty name list also returns null, so no query of the form "in () " is ever prepared.
    if (db == nullptr || names.empty()) return nullptr;
    auto statement = db->Prepare(SpecialGroomingScene::InListStatement(head, names.size()));
    if (statement == nullptr) return nullptr;
    // Placeholders are 1-based: names[0] binds to parameter 1, names[1] to parameter 2.
    for (std::size_t i = 0; i < names.size(); ++i) statement->BindText(static_cast<int>(i) + 1, names[i]);
    return statement;
}

// 10000 to 14999 ms.
std::uint32_t MotionWait() { return 10000u + static_cast<std::uint32_t>(Utility::rand() % 5000); }

// Shows `name` of an animation list in place of the list's first animation (the one a character
// shows by default); null when the list has no such animation.
Objects::Animation* SwitchAnimation(Objects::AnimationList& list, const std::string& name)
{
    Objects::Animation* found = Objects::FindAnimation(name, list);
    if (found == nullptr) return nullptr;
    // The list's first animation is hidden rather than removed, so the default can be shown again
    // later.
    Objects::Animation& first = *list.front();
    first.alpha = 0;
    first.visible = 0;
    first.changed = 1;
    found->visible = 1;
    found->changed = 1;
    return found;
}

// Rewinds to the first part and plays it once. Alpha is left as the caller set it.
void RestartOnce(Objects::Animation& animation)
{
    animation.playMode = Objects::Animation::Once;
    animation.currentPart = 0;
    animation.frameCounter = 0;
    animation.visible = 1;
    animation.changed = 1;
}

}  // namespace

std::vector<std::string> SpecialGroomingScene::SplitMemberNames(std::string_view names)
{
    std::vector<std::string> members;
    // The set's name field lists its members; comma, space and tab are passed as the separator
    // characters.
    Utility::Split(members, names, ", \t");
    return members;
}

// Joins with no separator: {"A", "B"} gives "AB". LoadClicks also looks up regions under this
// name, for regions that belong to the whole set.
std::string SpecialGroomingScene::CombinedName(const std::vector<std::string>& names)
{
    std::string combined;
    for (const std::string& name : names) combined += name;
    return combined;
}

std::string SpecialGroomingScene::InListStatement(std::string_view head, std::size_t count)
{
    std::string sql(head);
    // For count 3 the result is head + "?, ?, ?) ". A count of 0 would give head + ") ", which
    // PrepareForNames never asks for.
    for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ", ?";
    sql += ") ";
    return sql;
}

const GroomingInfo* SpecialGroomingScene::FindInfo(std::string_view button) const
{
    for (const auto& info : infos) {
        // If two info rows name the same button, the first one wins.
        if (info->button == button) return info.get();
    }
    return nullptr;
}

void SpecialGroomingScene::BindCharacterButtons()
{
    // Button name to unlock flag; the first row naming a button decides.
    std::map<std::string, std::string> flags;
    if (SQLite::Connection* db = OpenGameDatabase()) {
        if (auto statement = db->Prepare(ButtonFlagsQuery)) {
            while (statement->StepRow()) flags.emplace(statement->ColumnText(1), statement->ColumnText(0));
        }
    }
    // Buttons are looked up by ButtonFormat numbered 1 to ButtonCount. A button missing from the
    // layout is skipped, so the layout may carry fewer.
    for (int n = 1; n <= ButtonCount; ++n) {
        Controls::Button* button = FindButton(layout, NumberedName(ButtonFormat, n));
        if (button == nullptr) continue;
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, Controls::EventClick, this, &SpecialGroomingScene::SelectCharacter);
        const auto flag = flags.find(button->name);
        if (flag == flags.end()) {
            // Without a set the button would start a game with nothing to play.
            button->enabled = 0;
            Debug::DebugManager::Log("SpecialGroomingScene: no set names " + button->name + "; it stays disabled.\n");
            continue;
        }
        // A flag that is no system variable reads as 0.
        button->enabled = SystemVariableValue(flag->second) != 0 ? 1 : 0;
    }
}

void SpecialGroomingScene::LoadInfos()
{
    // Clearing comes first, so if the database is not open there are no sets and every later
    // FindInfo returns null.
    infos.clear();
    SQLite::Connection* db = OpenGameDatabase();
    if (db == nullptr) return;
    auto statement = db->Prepare(InfosQuery);
    if (statement == nullptr) return;
    while (statement->StepRow()) {
        auto info = std::make_unique<GroomingInfo>();
        info->name = statement->ColumnText(0);
        info->flag = statement->ColumnText(1);
        // The two wait voices fill slots 0 and 1; PlayWaitVoice picks one by its index k.
        info->waitvoice[0] = statement->ColumnText(2);
        info->waitvoice[1] = statement->ColumnText(3);
        info->cleargraphic = statement->ColumnText(4);
        info->clearvoice = statement->ColumnText(5);
        info->gameovervoice = statement->ColumnText(6);
        info->button = statement->ColumnText(7);
        info->faceicon = statement->ColumnText(8);
        info->background = statement->ColumnText(9);
        infos.push_back(std::move(info));
    }
}

void SpecialGroomingScene::LoadCharacterSet(const std::string& buttonName)
{
    // placedCharacters hold pointers into characterRows, so they are emptied before the rows they
    // point to.
    placedCharacters.clear();
    characterRows.clear();
    currentInfo = FindInfo(buttonName);
    if (currentInfo == nullptr) return;
    const std::vector<std::string> members = SplitMemberNames(currentInfo->name);
    if (auto statement = PrepareForNames(CharactersHead, members)) {
        while (statement->StepRow()) {
            auto row = std::make_unique<GroomingCharacterRow>();
            row->objectfile = statement->ColumnText(0);
            row->position = statement->ColumnText(1);
            row->face = statement->ColumnText(2);
            row->cheek = statement->ColumnText(3);
            row->loweranimation = statement->ColumnText(4);
            row->upperanimation = statement->ColumnText(5);
            row->status = statement->ColumnText(6);
            characterRows.push_back(std::move(row));
        }
    }
    // Both click lists start over for the new set; used regions of the previous set are dropped.
    activeClicks.clear();
    usedClicks.clear();
    LoadClicks(members);
}

// names is taken by value because the combined name may be appended to it.
void SpecialGroomingScene::LoadClicks(std::vector<std::string> names)
{
    const std::string combined = CombinedName(names);
    // Regions are queried for each member and for the whole set: members {"A", "B"} query A, B and
    // AB. A single member "A" combines to "A" itself, so it is not added twice.
    if (std::find(names.begin(), names.end(), combined) == names.end()) names.push_back(combined);
    auto statement = PrepareForNames(ClicksHead, names);
    if (statement == nullptr) return;
    while (statement->StepRow()) {
        auto region = std::make_unique<GroomingClick>();
        region->name = statement->ColumnText(0);
        // The database stores an origin and a size, and the region keeps edges: x 10 with width 30
        // gives left 10 and right 40.
        const int x = statement->ColumnInt(1);
        const int y = statement->ColumnInt(2);
        region->left = x;
        region->top = y;
        region->right = x + statement->ColumnInt(3);
        region->bottom = y + statement->ColumnInt(4);
        region->good = statement->ColumnInt(5);
        region->point = statement->ColumnInt(6);
        region->voice = statement->ColumnText(7);
        region->status = statement->ColumnText(8);
        activeClicks.push_back(std::move(region));
    }
}

void SpecialGroomingScene::ShowCharacters(const std::string& pose, int fadeMode)
{
    // The characters stay with the object manager; ClearStage sends them away.
    placedCharacters.clear();
    state = pose;
    // One timestamp serves stateTime and both motion timers of every character placed in this
    // call.
    const std::uint32_t now = Platform::timeGetTime();
    stateTime = now;
    auto* files = IO::FileManager::GetInstance();
    if (files == nullptr) return;
    for (const auto& row : characterRows) {
        // Only rows whose status equals the pose are placed; a pose with no rows leaves the stage
        // empty.
        if (row->status != pose) continue;
        const int layer = Objects::ObjectManager::GetLayerIndex(row->position);
        // The row's position text names a layer. A negative index, or one at or past LayerCount,
        // skips the row.
        if (layer < 0 || layer >= LayerCount) continue;
        // A negative face index is raised to 0.
        const int face = std::max(Scenario::FaceChangeCommand::GetFaceIndex(row->face), 0);
        Objects::ObjectLoader loader;
        // The unique_ptr owns the loaded object until it is known to be a Character. Anything else
        // is finalized and then deleted when the unique_ptr goes out of scope.
        std::unique_ptr<Objects::Object> loaded(
            loader.Load(files->GetPath(IO::FileManager::Object) + "Character\\" + row->objectfile + ".qvobj"));
        auto* character = dynamic_cast<Objects::Character*>(loaded.get());
        if (character == nullptr) {
            if (loaded != nullptr) loaded->Finalize();
            Debug::DebugManager::Log("SpecialGroomingScene: no character in " + row->objectfile + ".\n");
            continue;
        }
        // From here on the object belongs to the object manager through AddObject, so the
        // unique_ptr must not delete it.
        loaded.release();
        character->name = row->objectfile;
        const Objects::LayerPoint anchor = Objects::ObjectManager::GetLayerPosition(layer);
        character->x = static_cast<float>(anchor.x);
        character->y = static_cast<float>(anchor.y);
        // The character starts at alpha 0 in the fading-in state, rising by FadeInStep.
        character->alpha = 0;
        character->fadeStep = FadeInStep;
        character->state = Objects::CharacterFadingIn;
        objectManager.AddObject(character, layer);
        character->SetFace(face);
        character->SetCheekByName(row->cheek);
        // Cheeks are shown only when the row names one; an empty cheek name hides them.
        character->cheeks.shown = row->cheek.empty() ? 0 : 1;
        character->cheeks.MarkDirty();
        // The lower animation goes to backAnimations and the upper one to frontAnimations.
        // UpdateMotions pairs them the same way.
        const std::pair<Objects::AnimationList*, const std::string*> animations[2] = {
            {&character->backAnimations, &row->loweranimation}, {&character->frontAnimations, &row->upperanimation}};
        for (const auto& [list, name] : animations) {
            Objects::Animation* shown = SwitchAnimation(*list, *name);
            if (shown == nullptr) continue;
            // fadeMode 1 plays the named animation once from its start; any other mode shows it at
            // full alpha without restarting it.
            if (fadeMode == 1) {
                RestartOnce(*shown);
            } else {
                shown->alpha = 255;
            }
        }
        auto placed = std::make_unique<GroomingPlacedCharacter>();
        placed->character = character;
        placed->row = row.get();
        // Both timers start at the placing time, so the first replay comes 10 to 15 seconds later.
        placed->lowerTime = now;
        placed->upperTime = now;
        placed->lowerWait = MotionWait();
        placed->upperWait = MotionWait();
        placedCharacters.push_back(std::move(placed));
    }
}

void SpecialGroomingScene::UpdateMotions(GroomingPlacedCharacter& placed)
{
    // A character the object manager has let go of is no longer this screen's to move.
    if (placed.character == nullptr || placed.row == nullptr || !objectManager.Holds(placed.character)) return;
    const std::uint32_t now = Platform::timeGetTime();
    struct Motion {
        Objects::AnimationList& list;
        const std::string& name;
        std::uint32_t& time;
        std::uint32_t& wait;
    };
    // Each Motion holds references to the placed character's own timer and wait, so the loop
    // updates them in place.
    Motion motions[2] = {{placed.character->backAnimations, placed.row->loweranimation, placed.lowerTime, placed.lowerWait},
                         {placed.character->frontAnimations, placed.row->upperanimation, placed.upperTime, placed.upperWait}};
    for (Motion& motion : motions) {
        // The unsigned subtraction keeps the elapsed time correct even when timeGetTime wraps
        // around. With a wait of 12000, a motion timed at 5000 replays on the first frame after
        // 17000.
        if (now - motion.time <= motion.wait) continue;
        // A name missing from the list still resets the timer, so the check only comes again after
        // a new wait.
        if (Objects::Animation* shown = SwitchAnimation(motion.list, motion.name)) RestartOnce(*shown);
        motion.time = now;
        motion.wait = MotionWait();
    }
}

void SpecialGroomingScene::SetBackground(const std::string& name)
{
    // The old background goes at once, without a visible fade.
    std::vector<Objects::Object*> standing;
    // Only Background objects on layer 0 are removed; other objects on that layer stay.
    objectManager.GetLayerObjects(BackgroundLayer, standing);
    for (Objects::Object* object : standing) {
        auto* background = dynamic_cast<Objects::Background*>(object);
        if (background == nullptr) continue;
        background->alpha = 0;
        background->fadeState = Objects::BackgroundFadingOutDelete;
        background->Update();
    }
    // An empty name only clears, so the set is shown without a background.
    if (name.empty()) return;
    Scenario::SetCommand placer;
    // The new background goes on the same layer at full alpha 255.
    placer.PlaceBackground(name, BackgroundLayer, {}, &objectManager, 255);
}

}  // namespace Scenes
