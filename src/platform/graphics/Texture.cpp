#include "platform/graphics/Device.h"

#include <limits>

namespace Platform::Graphics {

std::size_t TextureBytes(int width, int height, int pitch)
{
    if (width <= 0 || height <= 0 || pitch < width * 4) return 0;
    const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    // Nothing the engine draws comes near this; larger requests are bad input.
    if (bytes > (std::size_t{1} << 30)) return 0;
    return bytes;
}

Texture::Texture(int width, int height, Format format, Usage usage, int pitch)
    : width_(width), height_(height), format_(format), usage_(usage), pitch_(pitch),
      pixels_(TextureBytes(width, height, pitch), 0)
{
}

Texture::~Texture() = default;

bool Texture::Lock(LockedRect* out)
{
    if (usage_ == Usage::RenderTarget || pixels_.empty()) return false;
    mutex_.lock();
    locked_ = true;
    out->bits = pixels_.data();
    out->pitch = pitch_;
    return true;
}

void Texture::Unlock()
{
    if (!locked_) return;
    locked_ = false;
    MarkChanged();
    mutex_.unlock();
}

bool VertexBuffer::Write(const QuadVertex (&vertices)[4])
{
    for (int i = 0; i < 4; ++i) vertices_[i] = vertices[i];
    return true;
}

}  // namespace Platform::Graphics
