#pragma once

// A movie on a drawing layer: the movie's renderer, the board over its frame texture stretched to
// the game window, and the lock the decode thread holds while it writes a picture. Script-placed
// movie backgrounds loop; the logo plays once and its owner watches the writer for the end.

#include <string>

#include "drawing/MovieRenderer.h"
#include "objects/Object.h"

namespace Objects {

class MovieBoard : public Object {
public:
    MovieBoard() = default;
    ~MovieBoard() override;

    // Opens `path` + ".dat" (an engine path with backslashes), stopped and silent. Without a
    // board afterwards the movie could not be shown (the reason is in the debug log); the owner
    // then discards the object. An empty path does nothing.
    void Open(const std::string& path);

    // Stops the movie before its frame texture goes away.
    void Finalize() override;
    // A looping movie starts again once its position reaches its stop time.
    void Update() override;
    // The whole window, at (0, 0), opaque: the object's position, alpha and colours do not apply.
    void Draw() override;

    Drawing::TextureBoard* board = nullptr;
    MovieLock lock;
    Drawing::MovieRenderer renderer;
    int loop = 0;
};

}  // namespace Objects
