#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/Device.h"

namespace Drawing {

// The quad of every drawn rectangle: four corners drawn as a triangle strip, its size in
// pixels, four corner colours (top-left, bottom-left, top-right, bottom-right; only red, green
// and blue are used) and one alpha for all corners. Owners write the fields and the texture
// coordinates directly; Update rewrites the buffer from them before each draw.
class Vertex {
public:
    Vertex() = default;
    virtual ~Vertex() = default;
    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;

    // Creates the buffer on the device; false without a device or when it cannot be made.
    bool Create();
    // Writes corner positions (shifted by half a pixel so texel centres meet pixel centres) and
    // colours, then copies the four corners into the buffer.
    void Update();
    // Texture coordinates that show the whole texture.
    void SetFullTextureCoordinates();
    // Draws the quad as it stands in the buffer with the device's current states.
    void Draw(Platform::Graphics::Device& device) const;

    std::unique_ptr<Platform::Graphics::VertexBuffer> vertexBuffer;
    // In buffer order: top right, bottom right, top left, bottom left.
    Platform::Graphics::QuadVertex vertices[4];
    int width = 0;
    int height = 0;
    std::uint32_t colors[4] = {};
    std::uint8_t alpha = 0;
};

}  // namespace Drawing
