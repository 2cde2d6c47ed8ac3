/*
 * The "set" command and the placement helpers it shares put backgrounds, looping movies, standing
 * characters, event pictures and faces on layers of the story's object manager. Execute reads
 * position, object, type and section, checks the stage gate, turns the position into a layer
 * index, and dispatches by range: 0–1 backgrounds, 3–13 characters, 14–15 event pictures, 17–18
 * faces. Each placement first asks RoomOnStage, then loads. Only after loading succeeds does it
 * take away or fade out what it replaces and add the new object. Characters and faces share
 * LoadCharacter and AddCharacterToLayer, and may then be tied to a playing voice; the conductor's
 * reading mode decides between showing at once and fading in.
 */
#include "scenario/commands/StageCommands.h"

#include <functional>
#include <memory>
#include <vector>

#include "audio/SoundManager.h"
#include "controls/Accessory.h"
#include "debug/DebugManager.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "gamedata/EventGraphicManager.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/MovieBoard.h"
#include "objects/ObjectManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "scenario/StageArchive.h"
#include "scenario/commands/CharacterCommands.h"
#include "utility/Saturate.h"

namespace Scenario {

// Registers the command under the tag "set".
ZANDREL_COMMAND("set", SetCommand);

namespace {

std::string Folder(int kind)
{
    // Without a file manager the folder is empty, so paths built on it start directly with the
    // subfolder name.
    const auto* files = IO::FileManager::GetInstance();
    return files != nullptr ? files->GetPath(kind) : std::string();
}

Objects::LayerPoint Anchor(int layer)
{
    // An index outside 0..LayerCount-1 gets a value-initialised point instead of asking the object
    // manager.
    return layer >= 0 && layer < LayerCount ? Objects::ObjectManager::GetLayerPosition(layer) : Objects::LayerPoint{};
}

// Whether the object stands in the cell of a background layer that `offset` names.
bool InCell(const Objects::Object& object, StageOffset offset)
{
    // Offsets are stored as floats but always set from whole ints, so the saturating cast compares
    // them exactly; a background placed at "left,middle" in a 1280-wide game holds -1280.0 and
    // matches offset (-1280, 0).
    return Utility::SaturateCast<int>(object.offsetX) == offset.x && Utility::SaturateCast<int>(object.offsetY) == offset.y;
}

// What a placement on `layer` takes off the stage: the objects of kind `Kind` there.
template <class Kind>
std::function<bool(const Objects::Object&, int)> OfLayer(int layer)
{
    // The layer is captured by value; the predicate gets each candidate object together with the
    // layer it stands on.
    return [layer](const Objects::Object& object, int at) { return at == layer && dynamic_cast<const Kind*>(&object) != nullptr; };
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Matches one of the words at `at` (case-sensitive); its length, or 0.
std::size_t MatchWord(std::string_view text, std::size_t at, std::initializer_list<std::string_view> words,
                      std::string_view& matched)
{
    // The first listed word that is a prefix at `at` wins, and nothing after it is checked, so
    // "centerx" matches "center".
    for (std::string_view word : words) {
        if (text.substr(at, word.size()) == word) {
            matched = word;
            return word.size();
        }
    }
    return 0;
}

}  // namespace

int ReadingModeOf(IScenarioScene* scene)
{
    ScenarioConductor* conductor = scene != nullptr ? scene->GetConductor() : nullptr;
    // Any mode the conductor holds is returned as is; only a missing scene or conductor falls back
    // to normal reading.
    return conductor != nullptr ? conductor->readingMode : ReadNormal;
}

bool StageGateOpen(IScenarioScene* scene)
{
    ScenarioConductor* conductor = scene != nullptr ? scene->GetConductor() : nullptr;
    if (conductor == nullptr) return false;
    // Open when both are true (jump inside a select item) or both false (other mode outside one);
    // closed in the two mixed cases.
    return (conductor->readingMode == ReadJump) == conductor->insideSelectItem;
}

int SetCommand::GetHorizontalOffset(std::string_view word)
{
    int width = 0;
    int height = 0;
    // Whole game sizes: "left" and "right" move one full screen width, "center" stays at 0.
    Controls::GameSize(width, height);
    if (word == "left") return -width;
    if (word == "right") return width;
    return 0;
}

int SetCommand::GetVerticalOffset(std::string_view word)
{
    int width = 0;
    int height = 0;
    Controls::GameSize(width, height);
    if (word == "top") return -height;
    if (word == "bottom") return height;
    return 0;
}

StageOffset SetCommand::ParseSection(const std::string& text)
{
    if (text.empty()) return {};
    // The first place where "<horizontal> , <vertical>" stands, blanks allowed around the comma.
    const std::string_view view(text);
    // Every start position is tried, so the pair may stand anywhere in the text; "x left , bottom"
    // still yields (-width, height).
    for (std::size_t start = 0; start < view.size(); ++start) {
        std::string_view horizontal;
        std::string_view vertical;
        std::size_t at = start;
        const std::size_t h = MatchWord(view, at, {"left", "center", "right"}, horizontal);
        if (h == 0) continue;
        at += h;
        while (at < view.size() && IsBlank(view[at])) ++at;
        if (at >= view.size() || view[at] != ',') continue;
        ++at;
        while (at < view.size() && IsBlank(view[at])) ++at;
        if (MatchWord(view, at, {"top", "middle", "bottom"}, vertical) == 0) continue;
        // In a 1280x720 game "right,top" becomes (1280, -720).
        return {GetHorizontalOffset(horizontal), GetVerticalOffset(vertical)};
    }
    // No pair found anywhere: logged, and the placement falls back to the (0, 0) cell.
    Debug::DebugManager::Log("<set> : sectionの指定に誤りがあります(" + text + ")");
    return {};
}

int SetCommand::Execute(IScenarioScene* scene, Element& element)
{
    // Every path returns 1, whether something was placed, refused or skipped.
    if (scene == nullptr || !StageGateOpen(scene)) return 1;
    const std::string position = element.GetAttribute("position");
    const std::string object = element.GetAttribute("object");
    if (position.empty() || object.empty()) {
        Debug::DebugManager::Log("<set> : positionとobjectの指定が必要です。");
        return 1;
    }
    // The picture is marked seen as soon as both attributes are given, before and regardless of
    // whether the placement below succeeds.
    if (auto* pictures = GameData::EventGraphicManager::GetInstance()) pictures->MarkSeen(object);
    // An unknown face type gives a negative index, clamped to the first face.
    const int face = std::max(FaceChangeCommand::GetFaceIndex(element.GetAttribute("type")), 0);
    const std::string section = element.GetAttribute("section");
    const int layer = Objects::ObjectManager::GetLayerIndex(position);
    Objects::ObjectManager* objects = scene->GetObjectManager();
    if (objects == nullptr) return 1;

    // Layer indexes outside these four ranges place nothing and report nothing.
    if (layer == 0 || layer == 1) {
        // Backgrounds from the script are always fully opaque; other callers pass their own alpha.
        PlaceBackground(object, layer, ParseSection(section), objects, 255);
    } else if (layer >= 3 && layer <= 13) {
        if (Objects::Character* character = PlaceCharacter(layer, scene, objects, false, object)) {
            character->SetFace(face);
            ApplyVoiceTarget(scene, element, position, layer);
        }
    } else if (layer == 14 || layer == 15) {
        PlaceEventImage(object, layer, scene, objects);
    } else if (layer == 17 || layer == 18) {
        if (Objects::Character* character = PlaceFace(objects, object, layer, scene)) {
            character->SetFace(face);
            ApplyVoiceTarget(scene, element, position, layer);
        }
    }
    return 1;
}

Objects::Object* SetCommand::PlaceBackground(const std::string& name, int layer, StageOffset offset,
                                             Objects::ObjectManager* objects, int alpha)
{
    if (objects == nullptr || layer < 0 || layer >= LayerCount) return nullptr;
    // What stands in the cell makes room for it.
    if (!RoomOnStage(*objects, "background " + name,
                     [&](const Objects::Object& old, int at) { return at == layer && InCell(old, offset); }))
        return nullptr;
    const Objects::LayerPoint anchor = Anchor(layer);

    Objects::Object* placed = nullptr;
    // A dot anywhere in the name picks a still picture; a name without one is opened as a movie
    // from the movie folder.
    if (name.find('.') != std::string::npos) {
        auto* boards = Drawing::TextureBoardManager::GetInstance();
        if (boards == nullptr) return nullptr;
        auto background = std::make_unique<Objects::Background>();
        background->board = boards->CreateBoardFromImage(Folder(IO::FileManager::Texture) + "Background\\" + name);
        // The unique_ptr frees the unfinished object on this and every early return, so a failed
        // load leaves no trace on the stage.
        if (background->board == nullptr) return nullptr;
        background->name = name;
        background->x = static_cast<float>(anchor.x);
        background->y = static_cast<float>(anchor.y);
        background->alpha = alpha;
        background->offsetX = static_cast<float>(offset.x);
        background->offsetY = static_cast<float>(offset.y);
        placed = background.release();
    } else {
        auto movie = std::make_unique<Objects::MovieBoard>();
        movie->Open(Folder(IO::FileManager::Movie) + name);
        // A movie without a board or media control is refused, and the old occupant of the cell
        // stays.
        if (movie->board == nullptr || movie->renderer.mediaControl == nullptr) return nullptr;
        movie->name = name;
        // The movie fills the window wherever it stands, but it stands in its cell as a picture
        // does: the next background placed there replaces it.
        movie->offsetX = static_cast<float>(offset.x);
        movie->offsetY = static_cast<float>(offset.y);
        movie->loop = 1;
        // Playback starts here, before the movie is added to the layer.
        movie->renderer.mediaControl->Run();
        placed = movie.release();
    }
    // What stood in that cell leaves, once the new picture is there (one that cannot be loaded
    // leaves the stage as it was). An effect goes through the effect manager, whose
    // finalisation puts back what it changed (a shake's characters); deleting it bare would not.
    std::vector<Objects::Object*> standing;
    // The layer is read before the new object is added, so the cell check below can never catch
    // the object just loaded.
    objects->GetLayerObjects(layer, standing);
    for (Objects::Object* old : standing) {
        if (!InCell(*old, offset)) continue;
        if (auto* effect = dynamic_cast<Effects::Effect*>(old)) {
            if (auto* effects = Effects::EffectManager::GetInstance()) {
                // An effect that records no object manager is given this one before it is handed
                // over for removal.
                if (effect->placedIn == nullptr) effect->placedIn = objects;
                effects->RemoveEffect(effect);
                continue;
            }
            // Without an effect manager the effect finalises itself and is then queued for
            // deletion like any other occupant.
            effect->Finalize();
        }
        // A movie stops and gives back its decoder, threads and pictures now; only the object
        // waits for the queued deletion. A script that replaces movies in a loop would otherwise
        // keep every one it started in the frame playing until the next update.
        if (auto* movie = dynamic_cast<Objects::MovieBoard*>(old)) movie->Finalize();
        objects->MarkForDelete(old);
    }

    // The manager receives the raw pointer released above and from here on holds it.
    objects->AddObject(placed, layer);
    return placed;
}

Objects::Character* SetCommand::LoadCharacter(const std::string& path, const std::string& name)
{
    // The loader is the command's own member, shared by every character and face load.
    Objects::Object* loaded = loader_.Load(path);
    if (loaded == nullptr) {
        Debug::DebugManager::Log("<set>：読み込みに失敗しました。(" + name + ")");
        return nullptr;
    }
    auto* character = dynamic_cast<Objects::Character*>(loaded);
    if (character == nullptr) {
        // A file that loads as something other than a character is finalised and deleted here; the
        // caller only sees null, and nothing is logged.
        loaded->Finalize();
        delete loaded;
        return nullptr;
    }
    character->name = name;
    return character;
}

Objects::Character* SetCommand::PlaceCharacter(int layer, IScenarioScene* scene, Objects::ObjectManager* objects,
                                               bool restoring, const std::string& name)
{
    if (name.empty()) return nullptr;
    // Refused with a log even from a restore, before anything is counted, loaded or removed.
    if (layer < 3 || layer > 13) {
        Debug::DebugManager::Log("<set>：キャラクターは立ち絵レイヤーのみ配置可能です。(" + name + ")");
        return nullptr;
    }
    if (objects == nullptr && scene != nullptr) objects = scene->GetObjectManager();
    if (objects == nullptr) return nullptr;
    // A new character takes the layer's characters off; a restore keeps them (they came from the
    // same slot).
    if (!RoomOnStage(*objects, "character " + name, restoring ? nullptr : OfLayer<Objects::Character>(layer)))
        return nullptr;
    Objects::Character* character =
        LoadCharacter(Folder(IO::FileManager::Object) + "Character\\" + name + ".qvobj", name);
    if (character == nullptr) return nullptr;
    AddCharacterToLayer(scene, restoring, *objects, layer, character);
    return character;
}

Objects::Character* SetCommand::PlaceFace(Objects::ObjectManager* objects, const std::string& name, int layer,
                                          IScenarioScene* scene)
{
    if (name.empty() || layer < 0 || layer >= LayerCount) return nullptr;
    if (objects == nullptr && scene != nullptr) objects = scene->GetObjectManager();
    // Any valid layer is accepted here, though Execute only sends faces to layers 17 and 18.
    if (objects == nullptr || !RoomOnStage(*objects, "face " + name, OfLayer<Objects::Character>(layer))) return nullptr;
    Objects::Character* character = LoadCharacter(Folder(IO::FileManager::Object) + "Face\\" + name + ".qvobj", name);
    if (character == nullptr) return nullptr;
    AddCharacterToLayer(scene, false, *objects, layer, character);
    return character;
}

void SetCommand::AddCharacterToLayer(IScenarioScene* scene, bool restoring, Objects::ObjectManager& objects, int layer,
                                     Objects::Character* character)
{
    if (character == nullptr) return;
    const Objects::LayerPoint anchor = Anchor(layer);
    character->x = static_cast<float>(anchor.x);
    character->y = static_cast<float>(anchor.y);
    // Shown at once either when restoring or while the conductor skips or jumps (reading modes 2
    // to 4).
    if (restoring || FinishesAtOnce(ReadingModeOf(scene))) {
        // A restore starts from an empty stage: what already stands on the layer was restored
        // from the same slot (two characters can share a layer after a move) and stays.
        if (!restoring) objects.HideCharacters(layer, 1);
        character->alpha = 255;
        // Shown at once, blinking as after a finished fade-in.
        character->EndFadeIn();
    } else {
        objects.HideCharacters(layer, 0);
        character->alpha = 0;
        // The new character starts invisible and in the fading-in state; the old ones on the layer
        // were told to hide just before.
        character->fadeStep = 34;
        character->state = Objects::CharacterFadingIn;
    }
    objects.AddObject(character, layer);
}

Objects::EventImage* SetCommand::PlaceEventImage(const std::string& name, int layer, IScenarioScene* scene,
                                                 Objects::ObjectManager* objects)
{
    if (objects == nullptr && scene != nullptr) objects = scene->GetObjectManager();
    if (objects == nullptr || layer < 0 || layer >= LayerCount) return nullptr;
    // Room is checked before loading, counting the layer's event pictures as the ones this
    // placement replaces.
    if (!RoomOnStage(*objects, "event picture " + name, OfLayer<Objects::EventImage>(layer))) return nullptr;
    auto picture = std::make_unique<Objects::EventImage>();
    picture->Load(Folder(IO::FileManager::Texture) + "Event\\" + name);
    picture->name = name;
    if (picture->board == nullptr) {
        // The picture shown stays, as with a background or character that cannot be loaded.
        Debug::DebugManager::Log("<set>：読み込みに失敗しました。(" + name + ")");
        return nullptr;
    }
    // The old pictures fade out only after the new one loaded, so a missing file leaves the layer
    // untouched.
    objects->FadeOutEventImages(layer);
    if (scene != nullptr && FinishesAtOnce(ReadingModeOf(scene))) {
        picture->SetBoardAlpha(255);
        picture->fadeState = Objects::EventImageNoFade;
    } else {
        picture->fadeState = Objects::EventImageFadingIn;
    }
    // Marks the name in the event-image record, separate from the event graphic manager's mark
    // made by Execute.
    if (!name.empty()) Objects::EventImage::MarkSeen(name);
    objects->AddObject(picture.get(), layer);
    // The pointer is released only after AddObject, so the manager owns the picture from then on.
    return picture.release();
}

void SetCommand::ApplyVoiceTarget(IScenarioScene* scene, const Element& element, const std::string& position, int layer)
{
    // Targets are split at spaces, tabs and commas; "left3, center" gives "left3", an empty token
    // that is skipped, and "center". Each token is compared with the position text, not with the
    // layer index.
    const std::string targets = element.GetAttribute("voicetarget");
    const std::string voice = element.GetAttribute("voicefile");
    Objects::ObjectManager* objects = scene != nullptr ? scene->GetObjectManager() : nullptr;
    if (targets.empty() || voice.empty() || objects == nullptr) return;
    std::size_t at = 0;
    while (at < targets.size()) {
        const std::size_t end = targets.find_first_of(" \t,", at);
        const std::string target = targets.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A position named twice in the list attaches the layer's characters twice.
        if (!target.empty() && target == position) AttachCharactersToVoice(*objects, layer, voice);
        if (end == std::string::npos) break;
        at = end + 1;
    }
}

void SetCommand::AttachCharactersToVoice(Objects::ObjectManager& objects, int layer, const std::string& soundName)
{
    auto* sound = Audio::SoundManager::GetInstance();
    if (sound == nullptr) return;
    std::vector<Objects::Object*> standing;
    objects.GetLayerObjects(layer, standing);
    for (Objects::Object* object : standing) {
        auto* character = dynamic_cast<Objects::Character*>(object);
        // Characters already fading out to be deleted are not tied to the voice's gain.
        if (character == nullptr || character->state == Objects::CharacterFadingOutDelete) continue;
        sound->AddGainListener(soundName, *character);
    }
}

}  // namespace Scenario
