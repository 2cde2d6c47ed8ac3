#pragma once

// The input method's composition, drawn by the game itself: the text entry shows this picture
// next to its text instead of the system's composition window. White text on transparent, the
// clause being converted underlined in red, in a 256 x 64 picture copied into a texture.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/image/Png.h"
#include "platform/window/Window.h"

namespace Platform::Graphics {
class Texture;
}

namespace Utility {

class IMEController {
public:
    static constexpr int Width = 256;
    static constexpr int Height = 64;

    IMEController() = default;
    virtual ~IMEController();
    IMEController(const IMEController&) = delete;
    IMEController& operator=(const IMEController&) = delete;

    // Turns the input method on and opens a cleared drawing surface.
    void Begin();
    // Releases the surface (the input method stays as it is).
    void End();
    bool IsOpen() const { return open_; }

    // Redraws the surface from the input method's current composition; with none under way, draws
    // `result` (the confirmed string a composition message carried).
    void Compose(std::string_view result = {});
    void Compose(const Platform::Composition& composition, std::string_view result);

    // Copies the surface into a 32-bit texture of 256 x 64 (clipped to a smaller one). False when
    // the surface is closed or the texture cannot be locked.
    bool Upload(Platform::Graphics::Texture& texture) const;

    const Platform::Image::Picture& Surface() const { return surface_; }

    // Kept by the owner while a composition is under way.
    bool composing = false;
    // The last non-empty composition; the owner reads it when the composition ends and clears it.
    std::string lastComposition;

private:
    void Clear();

    bool open_ = false;
    Platform::Image::Picture surface_;
};

}  // namespace Utility
