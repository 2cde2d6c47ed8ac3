/*
 * Keeps a texture's own copy of its pixels and records where they changed. A new copy is
 * zero-filled, and render targets get theirs only when Bits is first called. Lock and
 * LockToRewrite take the mutex and leave it held until Unlock, so each successful lock must be
 * followed by an Unlock. A copy dropped by ReleaseCopy is rebuilt on the next lock, through the
 * backend unless the caller rewrites it. Each Unlock with a non-empty rectangle raises the version
 * and keeps that rectangle, so ChangedSince can tell which texels changed after a given version.
 */
#include "platform/graphics/Device.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>

namespace Platform::Graphics {

// Bytes of a store whose rows are `pitch` bytes apart: width 100, pitch 400, height 50 gives
// 20000. A non-positive side, a pitch under 4 bytes a texel or more than 1 GiB gives 0, and
// Allocate(0) leaves the store empty.
std::size_t TextureBytes(int width, int height, int pitch)
{
    if (width <= 0 || height <= 0 || pitch < width * 4) return 0;
    const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    // Nothing the engine draws comes near this; larger requests are bad input.
    if (bytes > (std::size_t{1} << 30)) return 0;
    return bytes;
}

void Texture::Pixels::Free::operator()(std::uint8_t* bits) const { std::free(bits); }

void Texture::Pixels::Allocate(std::size_t bytes)
{
    Release();
    if (bytes == 0) return;
    // calloc zero-fills, so a new picture starts with every texel 0, alpha included.
    bits.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    if (!bits) throw std::bad_alloc();
    size = bytes;
}

Texture::Texture(int width, int height, Format format, Usage usage, int pitch)
    : width_(width), height_(height), format_(format), usage_(usage), pitch_(pitch)
{
    // Render targets get no copy here; Bits allocates one on first use.
    if (usage != Usage::RenderTarget) pixels_.Allocate(TextureBytes(width, height, pitch));
}

std::uint8_t* Texture::Bits()
{
    if (pixels_.empty() && usage_ == Usage::RenderTarget) pixels_.Allocate(TextureBytes(width_, height_, pitch_));
    return pixels_.data();
}

Texture::~Texture() = default;

bool Texture::Lock(LockedRect* out) { return LockAs(out, false); }

bool Texture::LockToRewrite(LockedRect* out) { return LockAs(out, true); }

bool Texture::LockAs(LockedRect* out, bool rewrite)
{
    if (usage_ == Usage::RenderTarget) return false;
    mutex_.lock();
    // A picture written anew is as good as one written once.
    locks_ = rewrite ? 1 : locks_ + 1;
    if (released_) {
        try {
            pixels_.Allocate(TextureBytes(width_, height_, pitch_));
        } catch (const std::bad_alloc&) {
            pixels_.Release();  // refused below, never with the mutex left held
        }
        // A rewrite takes the zeroed buffer as it is, since the caller overwrites it. Otherwise
        // the backend must put the released contents back, or the lock fails and the copy stays
        // released.
        if (pixels_.empty() || (!rewrite && (!backend || !backend->Restore(*this, pixels_.data())))) {
            pixels_.Release();
            mutex_.unlock();
            return false;
        }
        released_ = false;
    }
    // Also catches a picture whose size made TextureBytes return 0.
    if (pixels_.empty()) {
        mutex_.unlock();
        return false;
    }
    // The mutex stays held until Unlock releases it.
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
        pixels_.Release();
        released_ = true;
    }
    // True as well when the copy had already been released before this call.
    return released_;
}

void Texture::Unlock()
{
    if (!locked_) return;
    locked_ = false;
    MarkChanged();
    mutex_.unlock();
}

void Texture::Unlock(const TexelRect& written)
{
    if (!locked_) return;
    locked_ = false;
    const TexelRect clipped{std::max(written.x0, 0), std::max(written.y0, 0), std::min(written.x1, width_),
                            std::min(written.y1, height_)};
    if (clipped.Empty()) {
        mutex_.unlock();
        return;  // nothing written: the contents and their version stay
    }
    // Each kept change owns the versions it spans; `now` is the version this write creates.
    const std::uint64_t now = version_.fetch_add(1, std::memory_order_acq_rel) + 1;
    // Changes before the last whole one say nothing any more.
    const std::uint64_t whole = wholeChange_.load(std::memory_order_acquire);
    int stale = 0;
    while (stale < keptChanges_ && changes_[stale].last <= whole) ++stale;
    // Moving a range onto its own start is undefined: only when something goes.
    if (stale > 0) {
        std::move(changes_ + stale, changes_ + keptChanges_, changes_);
        keptChanges_ -= stale;
    }
    // When the list is full, the two oldest changes merge into one rectangle spanning both their
    // versions, which frees the last slot for the new change.
    if (keptChanges_ == kKeptChanges) {
        RectChange& oldest = changes_[0];
        oldest.last = changes_[1].last;
        oldest.rect.Add(changes_[1].rect);
        std::move(changes_ + 2, changes_ + kKeptChanges, changes_ + 1);
        --keptChanges_;
    }
    changes_[keptChanges_++] = {now, now, clipped};
    mutex_.unlock();
}

bool Texture::ChangedSince(std::uint64_t version, TexelRect* changed) const
{
    *changed = {};
    const std::uint64_t now = Version();
    if (version >= now) return true;
    // A whole change after `version` cannot be described by rectangles.
    if (wholeChange_.load(std::memory_order_acquire) > version) return false;
    // Every version after `version` must be one of the kept changes.
    std::uint64_t found = 0;
    for (int i = 0; i < keptChanges_; ++i) {
        const RectChange& change = changes_[i];
        const std::uint64_t first = std::max(change.first, version + 1), last = std::min(change.last, now);
        if (first > last) continue;
        changed->Add(change.rect);
        found += last - first + 1;
    }
    // With version 5 and now 8, kept changes for 6, 7 and 8 count 3 versions, equal to 8 - 5, so
    // the result is true with their union in `changed`. A version with no kept change leaves the
    // count short and gives false.
    return found == now - version;
}

bool VertexBuffer::Write(const QuadVertex (&vertices)[4])
{
    for (int i = 0; i < 4; ++i) vertices_[i] = vertices[i];
    return true;
}

}  // namespace Platform::Graphics
