/*
 * A device and an adapter that draw nothing but record what callers do, for tests. Each Set call
 * writes into one DrawRecord, state_, and DrawQuad copies it together with the current target and
 * vertices. Clear and GetRenderTargetData act on in-memory textures only while keepPixels is set.
 * Each of TestCooperativeLevel, Present, Clear, BeginScene and CreateTexture returns a result
 * field that tests preset. Reset and SetRenderTarget both reset the viewport to the full size of
 * whatever becomes the target.
 */
#include "platform/graphics/RecordingDevice.h"

#include <cstdio>
#include <cstring>

namespace Platform::Graphics {

const char* ResultName(Result result)
{
    switch (result) {
    case Result::Ok: return "Ok";
    case Result::InvalidCall: return "InvalidCall";
    case Result::OutOfVideoMemory: return "OutOfVideoMemory";
    case Result::OutOfMemory: return "OutOfMemory";
    case Result::DeviceLost: return "DeviceLost";
    case Result::DeviceNotReset: return "DeviceNotReset";
    case Result::DriverInternalError: return "DriverInternalError";
    case Result::Other: return "Other";
    }
    return "?";
}

namespace {

// Each buffer counts itself in a counter shared with the device, so liveVertexBuffers shows how
// many exist. It reads the device's failVertexWrites on every Write, so setting that flag affects
// buffers already handed out.
class CountedVertexBuffer : public VertexBuffer {
public:
    CountedVertexBuffer(std::shared_ptr<int> live, const bool* failWrites)
        : live_(std::move(live)), failWrites_(failWrites)
    {
        ++*live_;
    }
    ~CountedVertexBuffer() override { --*live_; }
    bool Write(const QuadVertex (&vertices)[4]) override
    {
        if (*failWrites_) return false;
        return VertexBuffer::Write(vertices);
    }

private:
    std::shared_ptr<int> live_;
    const bool* failWrites_;
};

std::string Hex(std::uint32_t value)
{
    char text[16];
    // Eight upper-case hex digits, zero padded: 0xFF0000 becomes 00FF0000.
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

void FillTexture(Texture& texture, std::uint32_t argb)
{
    // Written under the texture's own mutex; a texture with no pixel memory is left unchanged.
    std::lock_guard<std::mutex> lock(texture.Mutex());
    std::uint8_t* bits = texture.Bits();
    if (!bits) return;
    for (int y = 0; y < texture.Height(); ++y) {
        // Rows advance by Pitch, which can exceed Width * 4 by extraPitchBytes; the padding bytes
        // are left alone.
        auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * texture.Pitch());
        for (int x = 0; x < texture.Width(); ++x) row[x] = argb;
    }
    texture.MarkChanged();
}

}  // namespace

RecordingDevice::RecordingDevice(const PresentParameters& parameters) : parameters(parameters)
{
    state_.world = state_.view = state_.projection = MatrixIdentity();
    // The back buffer has no row padding, whatever extraPitchBytes is later set to.
    backBuffer_ = std::make_shared<Texture>(parameters.backBufferWidth, parameters.backBufferHeight,
                                            Format::X8R8G8B8, Usage::RenderTarget, parameters.backBufferWidth * 4);
    state_.viewport = {0, 0, parameters.backBufferWidth, parameters.backBufferHeight, 0.0f, 1.0f};
}

Result RecordingDevice::TestCooperativeLevel()
{
    Log(std::string("TestCooperativeLevel ") + ResultName(cooperativeLevel));
    return cooperativeLevel;
}

Result RecordingDevice::Reset(const PresentParameters& newParameters)
{
    Log("Reset " + std::to_string(newParameters.backBufferWidth) + "x" +
                    std::to_string(newParameters.backBufferHeight) + (newParameters.windowed ? " windowed" : " full"));
    // Always succeeds. The new back buffer replaces the old picture, and dropping target_ sends
    // later draws to it.
    resets.push_back(newParameters);
    parameters = newParameters;
    backBuffer_ = std::make_shared<Texture>(parameters.backBufferWidth, parameters.backBufferHeight,
                                            Format::X8R8G8B8, Usage::RenderTarget, parameters.backBufferWidth * 4);
    target_.reset();
    state_.viewport = {0, 0, parameters.backBufferWidth, parameters.backBufferHeight, 0.0f, 1.0f};
    return Result::Ok;
}

Result RecordingDevice::Present()
{
    Log("Present");
    return presentResult;
}

Result RecordingDevice::CreateTexture(int width, int height, Format format, Usage usage, TexturePtr* out)
{
    // out is cleared first, so every failure leaves it null.
    out->reset();
    // Render targets and other textures fail independently, so a test can break one kind of
    // creation.
    const Result result = usage == Usage::RenderTarget ? createRenderTargetResult : createTextureResult;
    if (result != Result::Ok) return result;
    const int pitch = width * 4 + extraPitchBytes;
    // A size that TextureBytes reports as zero is refused as an invalid call.
    if (TextureBytes(width, height, pitch) == 0) return Result::InvalidCall;
    *out = std::make_shared<Texture>(width, height, format, usage, pitch);
    return Result::Ok;
}

Result RecordingDevice::CreateVertexBuffer(std::unique_ptr<VertexBuffer>* out)
{
    if (failVertexBuffers) {
        out->reset();
        return Result::OutOfMemory;
    }
    *out = std::make_unique<CountedVertexBuffer>(liveVertexBuffers_, &failVertexWrites);
    return Result::Ok;
}

Result RecordingDevice::SetRenderTarget(const TexturePtr& target)
{
    // A texture not created as a render target is refused before anything is logged or changed.
    if (target && target->GetUsage() != Usage::RenderTarget) return Result::InvalidCall;
    Log(target ? "SetRenderTarget texture" : "SetRenderTarget backbuffer");
    target_ = target;
    const int w = target ? target->Width() : parameters.backBufferWidth;
    const int h = target ? target->Height() : parameters.backBufferHeight;
    // The viewport follows the new target, and a null target means the back buffer's size.
    state_.viewport = {0, 0, w, h, 0.0f, 1.0f};
    return Result::Ok;
}

Result RecordingDevice::Clear(std::uint32_t argb)
{
    // Logged before the preset result is checked, so a failed clear still shows in calls.
    Log("Clear " + Hex(argb));
    if (clearResult != Result::Ok) return clearResult;
    if (!keepPixels) return Result::Ok;
    Texture& texture = target_ ? *target_ : *backBuffer_;
    // X8 targets keep no alpha.
    FillTexture(texture, texture.GetFormat() == Format::X8R8G8B8 ? (argb | 0xFF000000u) : argb);
    return Result::Ok;
}

Result RecordingDevice::BeginScene()
{
    Log("BeginScene");
    return beginSceneResult;
}

Result RecordingDevice::EndScene()
{
    Log("EndScene");
    return Result::Ok;
}

Result RecordingDevice::GetRenderTargetData(const TexturePtr& target, Texture& destination)
{
    Log("GetRenderTargetData");
    Texture& source = target ? *target : *backBuffer_;
    // Mismatched sizes, or copying a texture onto itself, fail even when keepPixels is off.
    if (source.Width() != destination.Width() || source.Height() != destination.Height()) return Result::InvalidCall;
    if (&source == &destination) return Result::InvalidCall;
    if (!keepPixels) return Result::Ok;
    // scoped_lock takes both mutexes without deadlocking against a caller that locks them in the
    // other order.
    std::scoped_lock lock(source.Mutex(), destination.Mutex());
    for (int y = 0; y < source.Height(); ++y) {
        // Only Width * 4 bytes per row are copied, since the two pitches may differ.
        std::memcpy(destination.Bits() + static_cast<std::size_t>(y) * destination.Pitch(),
                    source.Bits() + static_cast<std::size_t>(y) * source.Pitch(), static_cast<std::size_t>(source.Width()) * 4);
    }
    destination.MarkChanged();
    return Result::Ok;
}

void RecordingDevice::SetTransform(TransformKind kind, const Matrix& matrix)
{
    switch (kind) {
    case TransformKind::World: state_.world = matrix; break;
    case TransformKind::View: state_.view = matrix; break;
    case TransformKind::Projection: state_.projection = matrix; break;
    }
}

void RecordingDevice::SetViewport(const Viewport& viewport) { state_.viewport = viewport; }
void RecordingDevice::SetFilter(Filter filter) { state_.filter = filter; }
void RecordingDevice::SetAlphaBlendEnable(bool enable) { state_.alphaBlend = enable; }
void RecordingDevice::SetBlend(BlendOp op, BlendFactor source, BlendFactor destination)
{
    state_.blendOp = op;
    state_.sourceBlend = source;
    state_.destinationBlend = destination;
}
void RecordingDevice::SetTexture(const TexturePtr& texture) { state_.texture = texture; }
void RecordingDevice::SetColorSource(ColorSource source) { state_.colorSource = source; }
void RecordingDevice::SetCullMode(CullMode mode) { state_.cullMode = mode; }
// Lighting and depth testing are accepted but not recorded.
void RecordingDevice::SetLighting(bool) {}
void RecordingDevice::SetDepthTest(bool) {}

void RecordingDevice::DrawQuad(const VertexBuffer& buffer)
{
    Log("DrawQuad");
    // With keepLog off, neither the call nor the draw is kept, though state set earlier still
    // stands.
    if (!keepLog) return;
    // The record snapshots every state set so far; later Set calls do not alter it.
    DrawRecord record = state_;
    record.target = target_;
    for (int i = 0; i < 4; ++i) record.vertices[i] = buffer.Vertices()[i];
    draws.push_back(std::move(record));
}

std::vector<DisplayMode> RecordingAdapter::GetDisplayModes(Format format)
{
    std::vector<DisplayMode> result;
    for (const DisplayMode& mode : modes) {
        // Only exact format matches are returned, in the order modes lists them.
        if (mode.format == format) result.push_back(mode);
    }
    return result;
}

std::unique_ptr<Device> RecordingAdapter::CreateDevice(DeviceType type, bool hardwareVertexProcessing,
                                                       const PresentParameters& parameters)
{
    const std::size_t index = attempts.size();
    // Every attempt is recorded, failed ones included, before its preset result is looked up.
    attempts.push_back({type, hardwareVertexProcessing, parameters});
    // With creationResults {false, true}, the first attempt returns null, while the second and any
    // later ones get a device.
    if (index < creationResults.size() && !creationResults[index]) return nullptr;
    auto device = std::make_unique<RecordingDevice>(parameters);
    // lastDevice does not own the device; the caller does.
    lastDevice = device.get();
    return device;
}

}  // namespace Platform::Graphics
