/*
 * Reads object files: Load opens the file, reads the type string, makes that type's loader from a
 * mutex-guarded registry and lets it read the rest through Reader(), then closes the file. The
 * free readers fill boards, anchors, animations and body-part lists field by field and stop at the
 * first failed read, so the order of calls in a type loader is the layout of its file.
 */
#include "objects/ObjectLoader.h"

#include <map>
#include <mutex>

#include "debug/DebugManager.h"
#include "drawing/Texture.h"
#include "objects/Character.h"

namespace Objects {

namespace {

// An animation is its name, x, y and part count, then per part an ignored integer, a duration and
// a board; a zero or negative count gives no parts, and parts read before a failure stay in the
// list for the caller to discard.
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

// A body part is its name, x, y and frame count, then that many boards.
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

// The registry of type loaders, keyed by type string; "character" is present from the start, so
// registering it again returns false and changes nothing.
struct TypeTable {
    std::mutex mutex;
    std::map<std::string, ObjectLoader::TypeLoaderFactory, std::less<>> loaders{
        {"character", [] { return std::make_unique<CharacterLoader>(); }},
    };
};

TypeTable& Types()
{
    // Built on first use, so static registration objects in other files find it ready whatever the
    // order in which they are initialised.
    static TypeTable table;
    return table;
}

}  // namespace

bool ReadBoard(IO::FileLoader& reader, Board& board)
{
    // The && chain stops at the first failed read; fields read before it keep their new values.
    return reader.ReadInt(board.x) && reader.ReadInt(board.y) && reader.ReadInt(board.width) &&
           reader.ReadInt(board.height);
}

bool BoardSizeInRange(const std::string& what, const Board& board, const std::string& objectName)
{
    // Zero is accepted; a width of -1, or a side above MaxTextureSide, logs for example
    // "CharacterLoader: body size -1x20 out of range.(<object name>)".
    if (board.width >= 0 && board.height >= 0 && board.width <= Drawing::MaxTextureSide &&
        board.height <= Drawing::MaxTextureSide) {
        return true;
    }
    Debug::DebugManager::Log(what + " size " + std::to_string(board.width) + "x" + std::to_string(board.height) +
                             " out of range.(" + objectName + ")\n");
    return false;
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
    // Read in file order; the chain stops at the first failure, and FinishLoad then deletes the
    // character.
    const bool ok = r.ReadString(character->name) && r.ReadString(character->imageFile) &&
                    ReadAnchor(r, *character) && ReadBoard(r, character->body) && ReadPartList(r, character->faces) &&
                    ReadPartList(r, character->eyes) && ReadPartList(r, character->cheeks) &&
                    ReadPartList(r, character->mouths) && ReadAnimationList(r, character->backAnimations) &&
                    ReadAnimationList(r, character->frontAnimations);
    // The body's size is the size of the picture the character is composed into.
    if (ok && !BoardSizeInRange("CharacterLoader: body", character->body, character->name)) return nullptr;
    return FinishLoad(std::move(character), ok);
}

bool ObjectLoader::RegisterType(const std::string& type, TypeLoaderFactory make)
{
    TypeTable& table = Types();
    std::lock_guard lock(table.mutex);
    return table.loaders.emplace(type, std::move(make)).second;
}

Object* ObjectLoader::Load(const std::string& path)
{
    if (!file_.Open(path)) return nullptr;
    // Cleared first, so a file whose type string cannot be read leaves Type() empty.
    type_.clear();
    Object* result = nullptr;
    if (file_.ReadString(type_) && !type_.empty()) {
        std::unique_ptr<IObjectLoader> typeLoader;
        {
            TypeTable& table = Types();
            // The mutex is held only while the loader is made; reading the body runs outside it.
            std::lock_guard lock(table.mutex);
            if (auto found = table.loaders.find(type_); found != table.loaders.end()) typeLoader = found->second();
        }
        if (typeLoader) result = typeLoader->Load(*this);
    }
    // Closed on every path once Open succeeded, including unknown types and failed reads.
    file_.Close();
    return result;
}

}  // namespace Objects
