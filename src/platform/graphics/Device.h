#pragma once

// The drawing device of the engine: the small subset of a fixed-function 3-D device that the
// drawing code uses (textured or plain quads, three blend modes, point or linear filtering,
// world/view/projection transforms in row-vector order, one off-screen render target, read-back).
// Coordinates follow the conventions of that model: pixel centres lie on integer coordinates,
// row 0 of every texture and render target is the top row, texels are stored as 32-bit
// 0xAARRGGBB values (bytes B, G, R, A). Backends: OpenGL 3.3 core on an SDL window and a
// recording device for tests. Device calls belong to the window thread; textures can be locked
// from any thread.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/Matrix.h"

struct SDL_Window;

namespace Platform::Graphics {

enum class Result {
    Ok,
    InvalidCall,
    OutOfVideoMemory,
    OutOfMemory,
    DeviceLost,
    DeviceNotReset,
    DriverInternalError,
    Other,
};

// X8R8G8B8 stores no alpha: it reads back and samples as opaque.
enum class Format { A8R8G8B8, X8R8G8B8, Other };
enum class Usage { None, RenderTarget };
enum class Filter { Point, Linear };
enum class BlendOp { Add, RevSubtract };
enum class BlendFactor { SrcAlpha, InvSrcAlpha, One };
enum class ColorSource { TextureTimesDiffuse, Diffuse };
enum class CullMode { None, CounterClockwise };
enum class TransformKind { World, View, Projection };
enum class DeviceType { Hardware, Software };

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};

// One corner of a quad: 24 bytes, position, diffuse colour 0xAARRGGBB, texture coordinates.
struct QuadVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t diffuse = 0;
    float u = 0.0f, v = 0.0f;
    bool operator==(const QuadVertex&) const = default;
};
static_assert(sizeof(QuadVertex) == 24);

struct DisplayMode {
    int width = 0, height = 0;
    Format format = Format::Other;
    bool operator==(const DisplayMode&) const = default;
};

struct PresentParameters {
    int backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = Format::X8R8G8B8;
    bool windowed = true;
    bool operator==(const PresentParameters&) const = default;
};

struct LockedRect {
    std::uint8_t* bits = nullptr;
    int pitch = 0;
};

// A rectangle of texels; x1 and y1 exclusive.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    void Add(const TexelRect& r)
    {
        if (r.Empty()) return;
        if (Empty()) {
            *this = r;
            return;
        }
        x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0), x1 = std::max(x1, r.x1), y1 = std::max(y1, r.y1);
    }
    bool operator==(const TexelRect&) const = default;
};

// A texture with its authoritative CPU copy (render targets: the GPU holds the picture and the
// copy is only used by devices that draw on the CPU). Lock/Unlock may run on any thread; the
// backend uploads changed contents on the window thread before the texture is next drawn.
// A picture that is written once and then only drawn (one read from a file) may give its copy
// up once the device holds the picture: the copy is read back from the device when the texture
// is locked again, on the window thread, and kept from then on.
class Texture {
public:
    Texture(int width, int height, Format format, Usage usage, int pitch);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    Format GetFormat() const { return format_; }
    Usage GetUsage() const { return usage_; }
    int Pitch() const { return pitch_; }

    // Whole level 0 for reading and writing; other lockers wait until Unlock. Render targets
    // cannot be locked.
    bool Lock(LockedRect* out);
    // Lock for a caller that writes every texel anew: a copy given up comes back as new storage
    // without being read from the device (so on any thread), and the picture counts as written
    // once again, so that its copy may go again once the device holds it.
    bool LockToRewrite(LockedRect* out);
    void Unlock();
    // Ends a lock in which only `written` (inside the picture) was changed: a backend that holds
    // the picture as it was can take just that rectangle.
    void Unlock(const TexelRect& written);
    // Lets the backend drop the CPU copy of an A8R8G8B8 picture locked no more than once so far.
    void AllowCopyRelease();

    // Backend side: the CPU copy under the texture's mutex, and a counter of finished writes.
    std::mutex& Mutex() { return mutex_; }
    // A render target's copy is made when first asked for: only devices that draw on the CPU
    // use it.
    std::uint8_t* Bits();
    std::uint64_t Version() const { return version_.load(std::memory_order_acquire); }
    // The whole picture changed.
    void MarkChanged()
    {
        const std::uint64_t now = version_.fetch_add(1, std::memory_order_acq_rel) + 1;
        wholeChange_.store(now, std::memory_order_release);
    }
    // Backend side, under the mutex: the texels changed after `version` up to the current
    // contents (or a rectangle holding them), when each change since was of a known rectangle
    // (false: take the whole picture).
    bool ChangedSince(std::uint64_t version, TexelRect* changed) const;

    // Backend side, under the mutex, once the device holds the current contents: drops the copy
    // where allowed. Whether the copy is gone.
    bool ReleaseCopy();
    bool CanReleaseCopy() const;
    bool CopyReleased() const { return released_; }

    struct BackendData {
        virtual ~BackendData() = default;
        // Reads the picture back into `pixels` (pitch bytes a row); false when it cannot here.
        virtual bool Restore(Texture&, std::uint8_t*) { return false; }
    };
    std::unique_ptr<BackendData> backend;

private:
    bool LockAs(LockedRect* out, bool rewrite);

    int width_, height_;
    Format format_;
    Usage usage_;
    int pitch_;
    // Zeroed storage from calloc: pages fresh from the system come zeroed already, so a large
    // picture costs no fill pass before it is written.
    struct Pixels {
        struct Free {
            void operator()(std::uint8_t* bits) const;
        };
        std::unique_ptr<std::uint8_t, Free> bits;
        std::size_t size = 0;
        bool empty() const { return size == 0; }
        std::uint8_t* data() const { return bits.get(); }
        // `bytes` zeroed bytes (none for 0); the old ones go. Throws std::bad_alloc.
        void Allocate(std::size_t bytes);
        void Release() { bits.reset(), size = 0; }
    };
    Pixels pixels_;
    std::mutex mutex_;
    bool locked_ = false;
    int locks_ = 0;
    bool copyReleasable_ = false, released_ = false;
    std::atomic<std::uint64_t> version_{1};
    // The last version that changed the picture as a whole, and the changes of known rectangles
    // since, oldest first (under the mutex): each the versions first to last with the union of
    // their rectangles. When more come than are kept, the two oldest become one, which overstates
    // what changed between them but never leaves a change out.
    std::atomic<std::uint64_t> wholeChange_{1};
    struct RectChange {
        std::uint64_t first = 0, last = 0;
        TexelRect rect;
    };
    static constexpr int kKeptChanges = 16;
    RectChange changes_[kKeptChanges];
    int keptChanges_ = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

// The four corners of one quad, drawn as a triangle strip 0-1-2, 1-2-3.
class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    // Replaces the four corners; false when the buffer cannot be written.
    virtual bool Write(const QuadVertex (&vertices)[4]);
    const QuadVertex (&Vertices() const)[4] { return vertices_; }

protected:
    QuadVertex vertices_[4] = {};
};

class Device {
public:
    virtual ~Device() = default;

    virtual Result TestCooperativeLevel() = 0;
    // Applies new present parameters: back-buffer size, windowed or full screen.
    virtual Result Reset(const PresentParameters& parameters) = 0;
    virtual Result Present() = 0;
    // Presents left out because the frame was the one already on screen.
    virtual std::uint64_t SkippedFrames() const { return 0; }
    // Frames redrawn only where they differ from the one already on screen.
    virtual std::uint64_t PartialFrames() const { return 0; }
    // Frames shown by copying only the part of the back buffer that changed to the window.
    virtual std::uint64_t RegionPresents() const { return 0; }
    // Draw calls handed to the rasterizer so far (runs of quads that share a picture and state).
    virtual std::uint64_t DrawCalls() const { return 0; }
    // `settled` runs once the picture on screen has stayed the same for `frames` presents in a
    // row, and again only after a changed picture was shown: the moment a page has come to rest.
    virtual void SetOnSettled(std::uint32_t frames, std::function<void()> settled) {}

    virtual Result CreateTexture(int width, int height, Format format, Usage usage, TexturePtr* out) = 0;
    virtual Result CreateVertexBuffer(std::unique_ptr<VertexBuffer>* out) = 0;

    // Null stands for the back buffer. Setting a target resets the viewport to its full size.
    virtual TexturePtr GetRenderTarget() = 0;
    virtual Result SetRenderTarget(const TexturePtr& target) = 0;
    // Clears the viewport of the current target.
    virtual Result Clear(std::uint32_t argb) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    // Copies a render target (null: the back buffer) into a texture of the same size, top row first.
    virtual Result GetRenderTargetData(const TexturePtr& target, Texture& destination) = 0;

    virtual void SetTransform(TransformKind kind, const Matrix& matrix) = 0;
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual Viewport GetViewport() const = 0;
    virtual void SetFilter(Filter filter) = 0;
    virtual void SetAlphaBlendEnable(bool enable) = 0;
    virtual void SetBlend(BlendOp op, BlendFactor source, BlendFactor destination) = 0;
    virtual void SetTexture(const TexturePtr& texture) = 0;
    virtual void SetColorSource(ColorSource source) = 0;
    virtual void SetCullMode(CullMode mode) = 0;
    virtual void SetLighting(bool enable) = 0;
    virtual void SetDepthTest(bool enable) = 0;
    virtual void DrawQuad(const VertexBuffer& buffer) = 0;
};

// The graphics system of one window: its display modes and the device factory.
class Adapter {
public:
    virtual ~Adapter() = default;
    virtual DisplayMode GetDesktopMode() = 0;
    // The size the window's drawing surface really has (a window manager may refuse the size a
    // full-screen reset asked for); false when unknown.
    virtual bool GetWindowSize(int& width, int& height) = 0;
    // Every mode of the given format the display offers.
    virtual std::vector<DisplayMode> GetDisplayModes(Format format) = 0;
    // hardwareVertexProcessing only matters on backends that make the distinction.
    virtual std::unique_ptr<Device> CreateDevice(DeviceType type, bool hardwareVertexProcessing,
                                                 const PresentParameters& parameters) = 0;
};

// OpenGL 3.3 core on an SDL window created with SDL_WINDOW_OPENGL; null when SDL video is not up.
std::unique_ptr<Adapter> CreateGlAdapter(SDL_Window* window);
// The same on the program's main window; null while it does not exist.
std::unique_ptr<Adapter> CreateMainWindowAdapter();

// A hidden window of the given size with its own GL device, for tests and benchmarks. The
// returned device owns the window. Null (with a reason) when no GL 3.3 context can be made.
std::unique_ptr<Device> CreateStandaloneGlDevice(int width, int height, std::string* error);

// A hidden window of the given size with its graphics system, for tests and benchmarks of the
// drawing code; the adapter owns the window. Null when SDL video cannot start.
std::unique_ptr<Adapter> CreateStandaloneGlAdapter(int width, int height);

// Size in bytes of the CPU copy of a texture, or 0 when it cannot exist.
std::size_t TextureBytes(int width, int height, int pitch);

}  // namespace Platform::Graphics
