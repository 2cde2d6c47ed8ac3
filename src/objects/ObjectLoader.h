#pragma once

// Reading of the ".qvobj" object files: the type string, then the body of that type, read by
// the loader of the type into a new, initialised object. Any failed read deletes the partly
// built object and gives null.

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

class AccessoryLoader : public IObjectLoader {
public:
    Object* Load(ObjectLoader& loader) override;
};

class ButtonLoader : public IObjectLoader {
public:
    Object* Load(ObjectLoader& loader) override;
};

class ScrollbarLoader : public IObjectLoader {
public:
    Object* Load(ObjectLoader& loader) override;
};

class ObjectLoader {
public:
    virtual ~ObjectLoader() = default;

    // The object of the file at `path` (the caller owns it), or null.
    Object* Load(const std::string& path);

    IO::FileLoader& Reader() { return file_; }

private:
    IO::FileLoader file_;
};

// A board as four integers x, y, width, height.
bool ReadBoard(IO::FileLoader& reader, Board& board);
// Nested structures shared by the type loaders; false on the first failed read.
bool ReadAnimationList(IO::FileLoader& reader, AnimationList& animations);

}  // namespace Objects
