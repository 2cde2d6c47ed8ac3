#pragma once

// A device that draws nothing: it keeps textures in memory, logs every state change and draw,
// and lets tests decide what each call reports (lost devices, failed creations, display modes).

#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Device.h"

namespace Platform::Graphics {

class RecordingDevice : public Device {
public:
    // One draw with the state it was made in.
    struct DrawRecord {
        TexturePtr target;  // null: the back buffer
        TexturePtr texture;
        Matrix world, view, projection;
        Viewport viewport;
        Filter filter = Filter::Point;
        bool alphaBlend = false;
        BlendOp blendOp = BlendOp::Add;
        BlendFactor sourceBlend = BlendFactor::One;
        BlendFactor destinationBlend = BlendFactor::One;
        ColorSource colorSource = ColorSource::Diffuse;
        CullMode cullMode = CullMode::None;
        QuadVertex vertices[4];
    };

    explicit RecordingDevice(const PresentParameters& parameters);

    // What the next calls report.
    Result cooperativeLevel = Result::Ok;
    Result presentResult = Result::Ok;
    Result clearResult = Result::Ok;
    Result beginSceneResult = Result::Ok;
    Result createTextureResult = Result::Ok;       // for every texture that is not a render target
    Result createRenderTargetResult = Result::Ok;  // for render targets
    bool failVertexBuffers = false;
    bool failVertexWrites = false;
    int extraPitchBytes = 0;  // padding after each texture row, to exercise pitch handling
    // False: render targets keep no picture (clears and read-backs leave pixels as they are) and
    // no call or draw is logged, for runs of millions of frames that never look at them.
    bool keepPixels = true;
    bool keepLog = true;

    // What happened.
    std::vector<std::string> calls;
    std::vector<DrawRecord> draws;
    std::vector<PresentParameters> resets;
    PresentParameters parameters;
    int liveVertexBuffers() const { return *liveVertexBuffers_; }

    Result TestCooperativeLevel() override;
    Result Reset(const PresentParameters& parameters) override;
    Result Present() override;
    Result CreateTexture(int width, int height, Format format, Usage usage, TexturePtr* out) override;
    Result CreateVertexBuffer(std::unique_ptr<VertexBuffer>* out) override;
    TexturePtr GetRenderTarget() override { return target_; }
    Result SetRenderTarget(const TexturePtr& target) override;
    Result Clear(std::uint32_t argb) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result GetRenderTargetData(const TexturePtr& target, Texture& destination) override;
    void SetTransform(TransformKind kind, const Matrix& matrix) override;
    void SetViewport(const Viewport& viewport) override;
    Viewport GetViewport() const override { return state_.viewport; }
    void SetFilter(Filter filter) override;
    void SetAlphaBlendEnable(bool enable) override;
    void SetBlend(BlendOp op, BlendFactor source, BlendFactor destination) override;
    void SetTexture(const TexturePtr& texture) override;
    void SetColorSource(ColorSource source) override;
    void SetCullMode(CullMode mode) override;
    void SetLighting(bool enable) override;
    void SetDepthTest(bool enable) override;
    void DrawQuad(const VertexBuffer& buffer) override;

    // The back buffer's picture as a CPU texture (cleared, never drawn on).
    const TexturePtr& BackBuffer() const { return backBuffer_; }

private:
    void Log(std::string call)
    {
        if (keepLog) calls.push_back(std::move(call));
    }

    DrawRecord state_;
    TexturePtr target_;
    TexturePtr backBuffer_;
    std::shared_ptr<int> liveVertexBuffers_ = std::make_shared<int>(0);
};

// Display modes and device creation under the tests' control.
class RecordingAdapter : public Adapter {
public:
    DisplayMode desktop{1920, 1080, Format::X8R8G8B8};
    std::vector<DisplayMode> modes{{1920, 1080, Format::X8R8G8B8}};
    // Result of each creation attempt in turn; attempts beyond the list succeed.
    std::vector<bool> creationResults;
    struct Attempt {
        DeviceType type;
        bool hardwareVertexProcessing;
        PresentParameters parameters;
    };
    std::vector<Attempt> attempts;
    RecordingDevice* lastDevice = nullptr;

    // The window's real size; 0 x 0 (unknown) by default.
    int windowWidth = 0, windowHeight = 0;

    DisplayMode GetDesktopMode() override { return desktop; }
    bool GetWindowSize(int& width, int& height) override
    {
        width = windowWidth;
        height = windowHeight;
        return width > 0 && height > 0;
    }
    std::vector<DisplayMode> GetDisplayModes(Format format) override;
    std::unique_ptr<Device> CreateDevice(DeviceType type, bool hardwareVertexProcessing,
                                         const PresentParameters& parameters) override;
};

const char* ResultName(Result result);

}  // namespace Platform::Graphics
