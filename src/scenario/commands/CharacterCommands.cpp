/*
 * Implements the script tags facechange, cheekchange, objectcolor, animation and accessory, each
 * registered by tag name through ZANDREL_COMMAND. Every Execute first needs a scene and an open
 * stage gate, then reads its attributes from the element and finds the named object on any layer
 * of the scene's object manager. A missing or invalid attribute, or an object that is not found,
 * is logged, and the tag ends there. Every path returns 1. LoadAccessory checks the layer, a cap
 * of MaxSameAccessories per start point and RoomOnStage, then loads the object file, fills in the
 * flight fields and adds the accessory to the layer. A file-scope flag keeps the cap's log to one
 * line until an accessory is placed again.
 */
#include "scenario/commands/CharacterCommands.h"

#include <algorithm>
#include <vector>

#include "controls/Accessory.h"
#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "objects/Animation.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "scenario/ScenarioScene.h"
#include "scenario/StageArchive.h"
#include "scenario/commands/StageCommands.h"
#include "utility/Saturate.h"

namespace Scenario {

ZANDREL_COMMAND("facechange", FaceChangeCommand);
ZANDREL_COMMAND("cheekchange", CheekChangeCommand);
ZANDREL_COMMAND("objectcolor", ObjectColorCommand);
ZANDREL_COMMAND("animation", AnimationCommand);
ZANDREL_COMMAND("accessory", AccessoryCommand);

namespace {

void Log(const std::string& text) { Debug::DebugManager::Log(text); }

// Returns null when the scene has no object manager, so callers log the object as not found.
Objects::Object* FindOnStage(IScenarioScene* scene, const std::string& name)
{
    Objects::ObjectManager* objects = scene->GetObjectManager();
    return objects != nullptr ? objects->FindObjectInAllLayers(name) : nullptr;
}

// The pieces of a text split at commas and blanks, empty pieces dropped.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // Trace of "a, b": the comma at 1 gives "a" and at moves to 2. The blank at 2 gives "", which
    // is dropped, and at moves to 3. No separator is left, so "b" is taken and the loop breaks,
    // giving {"a","b"}. An empty text yields an empty vector.
    while (at <= text.size()) {
        const std::size_t end = text.find_first_of(", \t", at);
        std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return pieces;
}

// Set once an accessory was refused for standing too often at one place; cleared when one is
// placed again.
bool sameAccessoryReported = false;

// The accessories of the name that fly from the start point on the layer, those on their way out
// not counted.
std::size_t CountSameAccessories(const Objects::ObjectManager& objects, int layer, const std::string& name,
                                 const Objects::LayerPoint& start)
{
    std::vector<Objects::Object*> standing;
    objects.GetLayerObjects(layer, standing);
    const std::vector<Objects::Object*>& leaving = objects.PendingDeletions();
    std::size_t count = 0;
    for (Objects::Object* object : standing) {
        const auto* accessory = dynamic_cast<const Controls::Accessory*>(object);
        // Skips non-accessories, other names, accessories fading out to be deleted, other start
        // points and anything pending deletion. The exact float comparison matches because
        // LoadAccessory stores startX and startY as static_cast<float> of the same integer start
        // point.
        if (accessory == nullptr || accessory->name != name ||
            accessory->fadeMode == Controls::AccessoryFadingOutDelete ||
            accessory->startX != static_cast<float>(start.x) || accessory->startY != static_cast<float>(start.y) ||
            std::find(leaving.begin(), leaving.end(), object) != leaving.end())
            continue;
        ++count;
    }
    return count;
}

}  // namespace

const std::array<std::string, 30>& FaceNames()
{
    // Built once, on the first call, into a function-local static. Names are "表情" followed by
    // full-width digits. For example, i=1 gives "表情１" at index 0, and i=30 gives
    // digits[3]+digits[0], "表情３０", at index 29.
    static const std::array<std::string, 30> names = [] {
        static const char* const digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
        std::array<std::string, 30> built;
        for (int i = 1; i <= 30; ++i) {
            built[i - 1] = std::string("表情") + (i >= 10 ? digits[i / 10] : "") + digits[i % 10];
        }
        return built;
    }();
    return names;
}

int FaceChangeCommand::GetFaceIndex(std::string_view faceName)
{
    // The returned index is 0-based, so "表情１" gives 0. An empty name, or any text not exactly
    // equal to one of the thirty names, gives -1.
    if (faceName.empty()) return -1;
    const auto& names = FaceNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == faceName) return static_cast<int>(i);
    }
    return -1;
}

int FaceChangeCommand::Execute(IScenarioScene* scene, Element& element)
{
    // Every path returns 1, errors included; failures only leave a log line.
    if (scene == nullptr || !StageGateOpen(scene)) return 1;
    const std::string object = element.GetAttribute("object");
    if (object.empty()) {
        Log("<facechange>：objectの指定が必要です。");
        return 1;
    }
    auto* character = dynamic_cast<Objects::Character*>(FindOnStage(scene, object));
    if (character == nullptr) {
        Log("<facechange>：キャラクターが見つかりません。(" + object + ")");
        return 1;
    }
    const std::string type = element.GetAttribute("type");
    const int face = GetFaceIndex(type);
    if (face < 0) {
        Log("<facechange>：無効なインデックスが指定されました。(" + type + ")");
        return 1;
    }
    character->SetFace(face);
    return 1;
}

int CheekChangeCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr || !StageGateOpen(scene)) return 1;
    const std::string object = element.GetAttribute("object");
    const std::string type = element.GetAttribute("type");
    if (object.empty()) {
        Log("<cheekchange>：objectの指定が必要です。");
        return 1;
    }
    if (type.empty()) {
        Log("<cheekchange>：typeの指定が必要です。(" + object + ")");
        return 1;
    }
    const std::string visible = element.GetAttribute("visible");
    // An absent visible is accepted and acts as off, since SetCheek below gets 1 only for "on".
    if (!visible.empty() && visible != "on" && visible != "off") {
        Log("<cheekchange>：visibleに不明な値が指定されました。" + visible + ")");
        return 1;
    }
    Objects::Object* found = FindOnStage(scene, object);
    if (found == nullptr) {
        Log("<cheekchange>：キャラクターが見つかりません。(" + object + ")");
        return 1;
    }
    auto* character = dynamic_cast<Objects::Character*>(found);
    if (character == nullptr) {
        Log("<cheekchange>：キャラクターではありません。(" + object + ")");
        return 1;
    }
    // SetCheek receives cheeks.selectedPart as it stands after SetCheekByName, together with the
    // visibility flag.
    character->SetCheekByName(type);
    character->SetCheek(character->cheeks.selectedPart.load(), visible == "on" ? 1 : 0);
    return 1;
}

std::optional<std::array<std::uint32_t, 4>> ObjectColorCommand::ParseColors(const std::string& text)
{
    // Each piece is read as hex through ScanHex with width 6.
    auto read = [](const std::string& piece) { return ScanHex(piece, 6); };  // "%6x"
    const std::vector<std::string> pieces = SplitList(text);
    // A single colour fills all four corners.
    if (pieces.size() == 1) {
        const std::uint32_t c = read(pieces[0]);
        return std::array<std::uint32_t, 4>{c, c, c, c};
    }
    // The written order is reordered into the objects' corner order of left-top, left-bottom,
    // right-top, right-bottom. For example, "ff0000,00ff00,0000ff,ffffff" becomes {ff0000, 0000ff,
    // 00ff00, ffffff}.
    if (pieces.size() == 4) {
        // Written left-top, right-top, left-bottom, right-bottom.
        return std::array<std::uint32_t, 4>{read(pieces[0]), read(pieces[2]), read(pieces[1]), read(pieces[3])};
    }
    // Two, three, or five or more pieces give nullopt, which Execute logs as a bad colour.
    return std::nullopt;
}

int ObjectColorCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr || !StageGateOpen(scene)) return 1;
    const std::string name = element.GetAttribute("object");
    if (name.empty()) {
        Log("<objectcolor>：オブジェクトの指定が必要です。");
        return 1;
    }
    Objects::Object* object = FindOnStage(scene, name);
    if (object == nullptr) {
        Log("<objectcolor>：オブジェクトがありません。(" + name + ")");
        return 1;
    }
    const std::string color = element.GetAttribute("color");
    // Colour and alpha are independent. Either may be given alone, and a bad colour ends the tag
    // before alpha is read.
    if (!color.empty()) {
        const auto colors = ParseColors(color);
        if (!colors) {
            Log("<objectcolor>：色指定に誤りがあります。(" + color + ")");
            return 1;
        }
        std::copy(colors->begin(), colors->end(), object->cornerColors);
        // A character's picture is composed once per change; its colours are the draw's own.
    }
    const std::string alpha = element.GetAttribute("alpha");
    if (!alpha.empty()) {
        // Out-of-range values are clamped: "300" becomes 255 and "-5" becomes 0.
        object->alpha = std::clamp(ScanDecimal(alpha), 0, 255);
        // A fade-in still running is ended. A character does this through EndFadeIn; a background
        // or accessory is switched to no fade, and the accessory's fadeStep is zeroed. The alpha
        // set here then stands on an object no longer fading in.
        if (auto* character = dynamic_cast<Objects::Character*>(object)) {
            if (character->state == Objects::CharacterFadingIn) character->EndFadeIn();
        } else if (auto* background = dynamic_cast<Objects::Background*>(object)) {
            if (background->fadeState == Objects::BackgroundFadingIn) background->fadeState = Objects::BackgroundNoFade;
        } else if (auto* accessory = dynamic_cast<Controls::Accessory*>(object)) {
            if (accessory->fadeMode == Controls::AccessoryFadingIn) {
                accessory->fadeMode = Controls::AccessoryNoFade;
                accessory->fadeStep = 0;
            }
        }
    }
    return 1;
}

Objects::Animation* AnimationCommand::FindCharacterAnimation(Objects::Character& character, std::string_view name,
                                                             bool starting)
{
    // The back list is searched before the front list, and the first list holding the name is
    // used.
    for (Objects::AnimationList* list : {&character.backAnimations, &character.frontAnimations}) {
        Objects::Animation* found = Objects::FindAnimation(name, *list);
        if (found == nullptr) continue;
        // The list cannot be empty here, since FindAnimation found an entry in it. This changes
        // the list's first animation, not the one found. Starting hides it; stopping rewinds it to
        // part 0 and shows it.
        Objects::Animation& first = *list->front();
        first.playMode = Objects::Animation::Stopped;
        if (starting) {
            first.visible = 0;
        } else {
            first.currentPart = 0;
            first.frameCounter = 0;
            first.visible = 1;
        }
        first.changed = 1;
        return found;
    }
    return nullptr;
}

int AnimationCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr || !StageGateOpen(scene)) return 1;
    const std::string name = element.GetAttribute("object");
    if (name.empty()) {
        Log("<animation>：objectの指定が必要です。");
        return 1;
    }
    Objects::Object* object = FindOnStage(scene, name);
    if (object == nullptr) {
        Log("<animation>：指定のobjectが存在しません。(" + name + ")");
        return 1;
    }
    const std::string type = element.GetAttribute("type");
    if (type.empty()) {
        Log("<animation>：typeの指定が必要です。");
        return 1;
    }
    // An absent state, or any value but "off", counts as starting. Looping needs exactly "on".
    const bool starting = element.GetAttribute("state") != "off";
    const bool looping = element.GetAttribute("loop") == "on";
    Objects::Animation* animation = nullptr;
    // An object that is neither a character nor an accessory leaves animation null and is logged
    // as having no such animation.
    if (auto* character = dynamic_cast<Objects::Character*>(object)) {
        animation = FindCharacterAnimation(*character, type, starting);
    } else if (auto* accessory = dynamic_cast<Controls::Accessory*>(object)) {
        animation = accessory->FindAnimation(type);
    }
    if (animation == nullptr) {
        Log("<animation>：指定のアニメーションが存在しません。(" + type + ")");
        return 1;
    }
    // Starting rewinds the found animation and shows it, in Looping or Once mode. Stopping only
    // sets Stopped, leaving the frame where it is.
    if (starting) {
        animation->frameCounter = 0;
        animation->currentPart = 0;
        animation->visible = 1;
        animation->playMode = looping ? Objects::Animation::Looping : Objects::Animation::Once;
    } else {
        animation->playMode = Objects::Animation::Stopped;
    }
    animation->changed = 1;
    return 1;
}

int AccessoryCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr || !StageGateOpen(scene)) return 1;
    const std::string object = element.GetAttribute("object");
    const std::string position = element.GetAttribute("position");
    if (object.empty()) {
        Log("<accessory>：objectの指定が必要です。");
        return 1;
    }
    if (position.empty()) {
        Log("<accessory>：positionの指定が必要です。");
        return 1;
    }
    const std::string x = element.GetAttribute("x");
    const std::string y = element.GetAttribute("y");
    // movex and movey are read as reals and saturated into float range.
    const float moveX = Utility::SaturateCast<float>(ScanReal(element.GetAttribute("movex")));
    const float moveY = Utility::SaturateCast<float>(ScanReal(element.GetAttribute("movey")));
    const int layer = Objects::ObjectManager::GetLayerIndex(position);
    // Only the upper bound is checked here. LoadAccessory also rejects a negative layer.
    if (layer >= LayerCount) {
        Log("<accessory>：不明なレイヤーです。(" + position + ")");
        return 1;
    }
    Objects::ObjectManager* objects = scene->GetObjectManager();
    if (objects == nullptr) return 1;
    // x and y count as given only when their attribute is non-empty. The return value is not used,
    // since each refusal inside is already logged.
    LoadAccessory(*objects, scene, object, layer, !x.empty(), ScanDecimal(x), !y.empty(), ScanDecimal(y), moveX, moveY,
                  element.GetAttribute("jumpfile"), element.GetAttribute("jumpblock"));
    return 1;
}

Controls::Accessory* AccessoryCommand::LoadAccessory(Objects::ObjectManager& objects, IScenarioScene* scene,
                                                     const std::string& name, int layer, bool xGiven, int x,
                                                     bool yGiven, int y, float moveX, float moveY,
                                                     const std::string& jumpFile, const std::string& jumpBlock)
{
    // A layer read back from a damaged save row would leave the accessory owned by no list.
    if (layer < 0 || layer >= LayerCount) return nullptr;
    // The start point defaults to the layer's position, and each given coordinate replaces one
    // axis. For example, only x="100" keeps the layer's y.
    Objects::LayerPoint start = Objects::ObjectManager::GetLayerPosition(layer);
    if (xGiven) start.x = x;
    if (yGiven) start.y = y;
    // A script that places the same accessory in a loop without a wait (or a save holding it
    // without end) would pile up copies, each drawn every frame and written into every save.
    if (CountSameAccessories(objects, layer, name, start) >= MaxSameAccessories) {
        // The flag keeps repeated refusals to a single log line.
        if (!sameAccessoryReported) {
            sameAccessoryReported = true;
            Log("accessory " + name + " not placed: " + std::to_string(MaxSameAccessories) +
                " of it fly from that place on that layer already");
        }
        return nullptr;
    }
    // RoomOnStage does its own logging when it refuses.
    if (!RoomOnStage(objects, "accessory " + name)) return nullptr;
    const auto* files = IO::FileManager::GetInstance();
    // Without a FileManager the directory part is empty, leaving the path relative.
    const std::string path =
        (files != nullptr ? files->GetPath(IO::FileManager::Object) : std::string()) + "Accessory\\" + name + ".qvobj";
    Objects::Object* loaded = loader_.Load(path);
    if (loaded == nullptr) {
        Log("<accessory>：読み込みに失敗しました(" + path + ")");
        return nullptr;
    }
    auto* accessory = dynamic_cast<Controls::Accessory*>(loaded);
    if (accessory == nullptr) {
        Log("<accessory>：アクセサリーではないオブジェクトが指定されています。(" + name + ")");
        // An object that is not an accessory is finalized and deleted here, because it is never
        // added to a layer.
        loaded->Finalize();
        delete loaded;
        return nullptr;
    }
    accessory->name = name;
    // The start point is stored as float in both the position and startX and startY, which is what
    // CountSameAccessories compares against.
    accessory->x = static_cast<float>(start.x);
    accessory->y = static_cast<float>(start.y);
    accessory->startX = accessory->x;
    accessory->startY = accessory->y;
    accessory->moveX = moveX;
    accessory->moveY = moveY;
    // The flight path is computed only after the position, start and move values are assigned.
    accessory->ComputeFlightPath();
    accessory->jumpFile = jumpFile;
    accessory->jumpBlock = jumpBlock;
    if (scene != nullptr) {
        // Only with a scene does the accessory fade in. Its step is 255 when the reading mode
        // finishes at once, and 16 otherwise. Without a scene, the fade fields keep whatever the
        // loaded object had.
        accessory->fadeStep = FinishesAtOnce(ReadingModeOf(scene)) ? 255 : 16;
        accessory->fadeMode = Controls::AccessoryFadingIn;
    }
    objects.AddObject(accessory, layer);
    // Clearing the flag lets the next refusal for too many same accessories be logged again.
    sameAccessoryReported = false;
    return accessory;
}

}  // namespace Scenario
