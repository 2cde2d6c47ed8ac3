#include "platform/graphics/Device.h"

#include <limits>
#include <mutex>
#include <vector>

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
      pixels_(usage == Usage::RenderTarget ? 0 : TextureBytes(width, height, pitch), 0)
{
}

std::uint8_t* Texture::Bits()
{
    if (pixels_.empty() && usage_ == Usage::RenderTarget) pixels_.assign(TextureBytes(width_, height_, pitch_), 0);
    return pixels_.data();
}

Texture::~Texture() = default;

bool Texture::Lock(LockedRect* out)
{
    if (usage_ == Usage::RenderTarget) return false;
    mutex_.lock();
    ++locks_;
    if (released_) {
        pixels_.resize(TextureBytes(width_, height_, pitch_));
        if (!backend || !backend->Restore(*this, pixels_.data())) {
            std::vector<std::uint8_t>().swap(pixels_);
            mutex_.unlock();
            return false;
        }
        released_ = false;
    }
    if (pixels_.empty()) {
        mutex_.unlock();
        return false;
    }
    locked_ = true;
    out->bits = pixels_.data();
    out->pitch = pitch_;
    return true;
}

void Texture::AllowCopyRelease()
{
    std::lock_guard<std::mutex> lock(mutex_);
    copyReleasable_ = true;
}

bool Texture::CanReleaseCopy() const
{
    // A picture locked again is being composed or redrawn: it keeps its copy.
    return copyReleasable_ && !released_ && !locked_ && locks_ <= 1 && format_ == Format::A8R8G8B8 &&
           usage_ == Usage::None && !pixels_.empty();
}

bool Texture::ReleaseCopy()
{
    if (CanReleaseCopy()) {
        std::vector<std::uint8_t>().swap(pixels_);
        released_ = true;
    }
    return released_;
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
