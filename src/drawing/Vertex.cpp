/*
 * Fills a four-corner quad from its size, corner colours and alpha, and hands it to the device's
 * vertex buffer. Create must succeed first: Update and Draw check the buffer and skip their device
 * work without it. SetFullTextureCoordinates only writes the local vertices, so its values reach
 * the buffer at the next Update.
 */
#include "drawing/Vertex.h"

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"

namespace Drawing {

bool Vertex::Create()
{
    Platform::Graphics::Device* device = DirectXGraphics::Device();
    if (!device) return false;
    // A call that reports Ok but yields no buffer also counts as a failure; the reset leaves the
    // pointer null, so Update and Draw skip the buffer.
    if (device->CreateVertexBuffer(&vertexBuffer) != Platform::Graphics::Result::Ok || !vertexBuffer) {
        vertexBuffer.reset();
        Debug::DebugManager::Log("Vertex: create vertexBuffer failed.\n");
        return false;
    }
    return true;
}

void Vertex::Update()
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Example: width 64 and height 32 give top right (63.5, -0.5) and bottom left (-0.5, 31.5).
    const float positions[4][2] = {{w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, -0.5f}, {-0.5f, h - 0.5f}};
    // Buffer order top right, bottom right, top left, bottom left; colours are listed
    // top left, bottom left, top right, bottom right.
    const int colorIndex[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = positions[i][0];
        vertices[i].y = positions[i][1];
        vertices[i].z = 0.0f;
        // The colour's own top byte is dropped and replaced by alpha, e.g. colour 0x80FF0000 with
        // alpha 255 gives 0xFFFF0000.
        vertices[i].diffuse = (colors[colorIndex[i]] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
    }
    if (vertexBuffer) vertexBuffer->Write(vertices);
}

void Vertex::SetFullTextureCoordinates()
{
    const float uv[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
    }
}

void Vertex::Draw(Platform::Graphics::Device& device) const
{
    if (vertexBuffer) device.DrawQuad(*vertexBuffer);
}

}  // namespace Drawing
