#pragma once

// Reading of the ".qvobj" object files: the type string, then the body of that type, read by
// the loader of the type into a new, initialised object. Any failed read deletes the partly
// built object and gives null. The loaders are found by type name in a table: the display
// objects' own here, each control's beside its control (registered when the program starts).

#include <functional>
#include <memory>
#include <string>

#include "objects/Animation.h"
#include "io/FileLoader.h"
#include "objects/Object.h"

namespace Objects {

class ObjectLoader;

class IObjectLoader {
public:
    virtual ~IObjectLoader() = default;
    // Reads the body that follows the type string; a new initialised object or null.
    virtual Object* Load(ObjectLoader& loader) = 0;
};

class CharacterLoader : public IObjectLoader {
public:
    Object* Load(ObjectLoader& loader) override;
};

class ObjectLoader {
public:
    using TypeLoaderFactory = std::function<std::unique_ptr<IObjectLoader>()>;

    virtual ~ObjectLoader() = default;

    // Makes the loader of a type string known; the first registration of a type holds. Types
    // without a loader read as no object.
    static bool RegisterType(const std::string& type, TypeLoaderFactory make);

    // The object of the file at `path` (the caller owns it), or null.
    Object* Load(const std::string& path);

    IO::FileLoader& Reader() { return file_; }
    // The type string of the file last loaded.
    const std::string& Type() const { return type_; }

private:
    IO::FileLoader file_;
    std::string type_;
};

// Registers a type loader when the program starts: one static object of this per type.
template <class Loader>
struct ObjectTypeRegistration {
    explicit ObjectTypeRegistration(const char* type)
    {
        ObjectLoader::RegisterType(type, [] { return std::make_unique<Loader>(); });
    }
};

// A board as four integers x, y, width, height.
bool ReadBoard(IO::FileLoader& reader, Board& board);
// Whether a board read from a file has a size a picture can have (0 to the largest texture side
// a side); when not, logs "<what> size WxH out of range.(<object name>)". Positions and hit
// tests add these sizes, so a loader refuses the object rather than keep one.
bool BoardSizeInRange(const std::string& what, const Board& board, const std::string& objectName);
// Nested structures shared by the type loaders; false on the first failed read.
bool ReadAnimationList(IO::FileLoader& reader, AnimationList& animations);
// The anchor as two integers, stored into the object's offset.
bool ReadAnchor(IO::FileLoader& reader, Object& object);
// Initialises a loaded object and hands it over, or deletes it after a failed read.
template <class T>
Object* FinishLoad(std::unique_ptr<T> object, bool ok)
{
    if (!ok) return nullptr;
    object->Initialize();
    return object.release();
}

}  // namespace Objects
