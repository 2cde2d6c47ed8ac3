#include "objects/ObjectLoader.h"

#include "controls/Accessory.h"
#include "controls/Button.h"
#include "controls/Scrollbar.h"
#include "objects/Character.h"

namespace Objects {

namespace {

bool ReadAnimation(IO::FileLoader& reader, Animation& animation)
{
    int ax = 0;
    int ay = 0;
    int count = 0;
    if (!reader.ReadString(animation.name) || !reader.ReadInt(ax) || !reader.ReadInt(ay) || !reader.ReadInt(count)) {
        return false;
    }
    animation.x = static_cast<float>(ax);
    animation.y = static_cast<float>(ay);
    for (int i = 0; i < count; ++i) {
        auto part = std::make_unique<AnimationParts>();
        int reserved = 0;
        if (!reader.ReadInt(reserved) || !reader.ReadInt(part->duration) || !ReadBoard(reader, part->source)) {
            return false;
        }
        animation.parts.push_back(std::move(part));
    }
    return true;
}

bool ReadBodyPart(IO::FileLoader& reader, BodyParts& part)
{
    int count = 0;
    if (!reader.ReadString(part.name) || !reader.ReadInt(part.x) || !reader.ReadInt(part.y) || !reader.ReadInt(count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        auto frame = std::make_unique<Board>();
        if (!ReadBoard(reader, *frame)) return false;
        part.frames.push_back(std::move(frame));
    }
    return true;
}

bool ReadPartList(IO::FileLoader& reader, CharacterBodyParts& list)
{
    int count = 0;
    if (!reader.ReadInt(count)) return false;
    for (int i = 0; i < count; ++i) {
        int reserved = 0;
        // A list that ends right before an entry keeps the entries read so far.
        if (!reader.ReadInt(reserved)) return true;
        auto part = std::make_unique<BodyParts>();
        if (!ReadBodyPart(reader, *part)) return false;
        list.parts.push_back(std::move(part));
    }
    return true;
}

bool ReadAnchor(IO::FileLoader& reader, Object& object)
{
    int anchorX = 0;
    int anchorY = 0;
    if (!reader.ReadInt(anchorX) || !reader.ReadInt(anchorY)) return false;
    // The anchor's x is stored with the opposite sign of its y.
    object.offsetX = -static_cast<float>(anchorX);
    object.offsetY = static_cast<float>(anchorY);
    return true;
}

template <class T>
Object* Finish(std::unique_ptr<T> object, bool ok)
{
    if (!ok) return nullptr;
    object->Initialize();
    return object.release();
}

}  // namespace

bool ReadBoard(IO::FileLoader& reader, Board& board)
{
    return reader.ReadInt(board.x) && reader.ReadInt(board.y) && reader.ReadInt(board.width) &&
           reader.ReadInt(board.height);
}

bool ReadAnimationList(IO::FileLoader& reader, AnimationList& animations)
{
    int count = 0;
    if (!reader.ReadInt(count)) return false;
    for (int i = 0; i < count; ++i) {
        auto animation = std::make_unique<Animation>();
        if (!ReadAnimation(reader, *animation)) return false;
        animations.push_back(std::move(animation));
    }
    return true;
}

Object* CharacterLoader::Load(ObjectLoader& loader)
{
    IO::FileLoader& r = loader.Reader();
    auto character = std::make_unique<Character>();
    const bool ok = r.ReadString(character->name) && r.ReadString(character->imageFile) &&
                    ReadAnchor(r, *character) && ReadBoard(r, character->body) && ReadPartList(r, character->faces) &&
                    ReadPartList(r, character->eyes) && ReadPartList(r, character->cheeks) &&
                    ReadPartList(r, character->mouths) && ReadAnimationList(r, character->backAnimations) &&
                    ReadAnimationList(r, character->frontAnimations);
    return Finish(std::move(character), ok);
}

Object* AccessoryLoader::Load(ObjectLoader& loader)
{
    IO::FileLoader& r = loader.Reader();
    auto accessory = std::make_unique<Controls::Accessory>();
    const bool ok = r.ReadString(accessory->name) && r.ReadString(accessory->imageFile) &&
                    ReadAnchor(r, *accessory) && ReadBoard(r, accessory->rect) &&
                    ReadAnimationList(r, accessory->animations);
    return Finish(std::move(accessory), ok);
}

Object* ButtonLoader::Load(ObjectLoader& loader)
{
    IO::FileLoader& r = loader.Reader();
    auto button = std::make_unique<Controls::Button>();
    const bool ok = r.ReadString(button->name) && r.ReadString(button->imageFile) && r.ReadString(button->clickSound) &&
                    ReadBoard(r, button->normalRect) && ReadBoard(r, button->hoverRect) &&
                    ReadBoard(r, button->pressedRect) && ReadBoard(r, button->disabledRect);
    // The click effect and its option may be missing: the button keeps its defaults for them.
    if (ok && r.ReadString(button->clickEffect)) r.ReadString(button->clickEffectOption);
    return Finish(std::move(button), ok);
}

Object* ScrollbarLoader::Load(ObjectLoader& loader)
{
    IO::FileLoader& r = loader.Reader();
    auto scrollbar = std::make_unique<Controls::Scrollbar>();
    const bool ok = r.ReadString(scrollbar->name) && r.ReadString(scrollbar->imageFile) &&
                    r.ReadInt(scrollbar->orientation) && r.ReadInt(scrollbar->minimum) &&
                    r.ReadInt(scrollbar->maximum) && ReadBoard(r, scrollbar->trackRect) &&
                    ReadBoard(r, scrollbar->thumbRect) && ReadBoard(r, scrollbar->thumbDraggedRect);
    return Finish(std::move(scrollbar), ok);
}

Object* ObjectLoader::Load(const std::string& path)
{
    if (!file_.Open(path)) return nullptr;
    std::string type;
    Object* result = nullptr;
    if (file_.ReadString(type) && !type.empty()) {
        std::unique_ptr<IObjectLoader> typeLoader;
        if (type == "character") typeLoader = std::make_unique<CharacterLoader>();
        else if (type == "accessory") typeLoader = std::make_unique<AccessoryLoader>();
        else if (type == "button") typeLoader = std::make_unique<ButtonLoader>();
        else if (type == "scrollbar") typeLoader = std::make_unique<ScrollbarLoader>();
        if (typeLoader) result = typeLoader->Load(*this);
    }
    file_.Close();
    return result;
}

}  // namespace Objects
