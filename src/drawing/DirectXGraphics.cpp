/*
 * Keeps the program's one drawing device and the screen target it draws into. Initialize gets a
 * graphics system from the adapter factory, refuses a desktop that is not 32-bit, tries four forms
 * of device creation and then builds the screen. The parameter setters only fill presentParameters
 * and the display size, then signal the frame loop through onDeviceNotReady. Reset and
 * FollowWindowSize apply those parameters through ApplyParameters, which drops the screen's render
 * target before the device reset and makes a new one after it. CaptureScreen reads the screen
 * target back into a new texture.
 */
#include "drawing/DirectXGraphics.h"

#include <cstring>

#include "debug/DebugManager.h"
#include "drawing/Screen.h"
#include "platform/system/Memory.h"
#include "variable/Preference.h"

namespace Drawing {

using namespace Platform::Graphics;

namespace {
DirectXGraphics::AdapterFactory& Factory()
{
    // A function-local static, so a test can replace the factory before Initialize asks for it.
    static DirectXGraphics::AdapterFactory factory;
    return factory;
}
}  // namespace

DirectXGraphics::DirectXGraphics() = default;

DirectXGraphics::~DirectXGraphics() { Release(); }

void DirectXGraphics::SetAdapterFactoryForTesting(AdapterFactory factory) { Factory() = std::move(factory); }

Platform::Graphics::Device* DirectXGraphics::Device()
{
    DirectXGraphics* graphics = GetInstance();
    return graphics ? graphics->device.get() : nullptr;
}

bool DirectXGraphics::Initialize(int width, int height)
{
    gameWidth = width;
    gameHeight = height;
    // An empty factory, the default, means the main window's adapter.
    direct3D = Factory() ? Factory()() : CreateMainWindowAdapter();
    if (!direct3D) return false;
    // The engine draws in 32-bit colour only.
    if (direct3D->GetDesktopMode().format != Format::X8R8G8B8) {
        direct3D.reset();
        return false;
    }
    FillWindowedParameters();
    displayWidth = gameWidth;
    displayHeight = gameHeight;
    // Tried from most to least capable, a hardware device with hardware vertex processing first
    // and a software device with software processing last; the first form that yields a device is
    // kept.
    const struct {
        DeviceType type;
        bool hardwareVertexProcessing;
    } forms[] = {{DeviceType::Hardware, true}, {DeviceType::Hardware, false}, {DeviceType::Software, true},
                 {DeviceType::Software, false}};
    for (const auto& form : forms) {
        device = direct3D->CreateDevice(form.type, form.hardwareVertexProcessing, presentParameters);
        if (device) break;
    }
    if (!device) {
        // The adapter goes too, so a failed Initialize leaves neither an adapter nor a device.
        direct3D.reset();
        return false;
    }
    // What a page freed while it was built (pictures of the last page, files read, the driver's
    // scratch) goes back to the system once the page rests, not at every frame.
    device->SetOnSettled(SettledFrames, Platform::ReturnFreeMemory);
    screen = std::make_unique<Screen>();
    screen->Create(device.get());
    return true;
}

bool DirectXGraphics::FullScreenPreference() const
{
    // A test's callback takes precedence; without a preferences instance the answer is windowed.
    if (fullScreenPreference) return fullScreenPreference();
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    return preference != nullptr && preference->fullscreen != 0;
}

void DirectXGraphics::FillWindowedParameters()
{
    presentParameters.backBufferWidth = gameWidth;
    presentParameters.backBufferHeight = gameHeight;
    // Before there is an adapter the format falls back to X8R8G8B8, the only desktop format
    // Initialize accepts.
    presentParameters.backBufferFormat = direct3D ? direct3D->GetDesktopMode().format : Format::X8R8G8B8;
    presentParameters.windowed = true;
}

void DirectXGraphics::SetWindowedParameters()
{
    FillWindowedParameters();
    MarkNotReady();
    letterboxOffset = 0;
    displayWidth = gameWidth;
    displayHeight = gameHeight;
}

bool DirectXGraphics::SetFullScreenParameters()
{
    bool found = false;
    DisplayMode chosen;
    if (direct3D) {
        const DisplayMode desktop = direct3D->GetDesktopMode();
        // Only the desktop's own size qualifies, and only when the game fits on it; the last
        // such mode wins (they differ only in refresh rate).
        for (const DisplayMode& mode : direct3D->GetDisplayModes(desktop.format)) {
            // Example: with a 1920x1080 desktop and a 1280x720 game, only the 1920x1080 modes
            // qualify; with a 2560x1440 game none does, and the windowed parameters are used.
            if (mode.format == desktop.format && mode.width >= gameWidth && mode.height >= gameHeight &&
                mode.width == desktop.width && mode.height == desktop.height) {
                chosen = mode;
                found = true;
            }
        }
    }
    if (!found) {
        Debug::DebugManager::Log("フルスクリーン化できません");
        SetWindowedParameters();
        return false;
    }
    presentParameters.backBufferWidth = chosen.width;
    presentParameters.backBufferHeight = chosen.height;
    presentParameters.backBufferFormat = chosen.format;
    presentParameters.windowed = false;
    MarkNotReady();
    displayWidth = chosen.width;
    displayHeight = chosen.height;
    letterboxOffset = 0;
    return true;
}

int DirectXGraphics::Reset()
{
    // 0 tells the caller the device is still unusable; a lost device returns 0 until the system
    // lets it be reset.
    if (!device) return 0;
    const Result level = device->TestCooperativeLevel();
    if (level == Result::DeviceLost) {
        Debug::DebugManager::Log("reset:D3DERR_DEVICELOST\n");
        return 0;
    }
    if (level != Result::DeviceNotReset && level != Result::Ok) {
        Debug::DebugManager::Log("reset:other result\n");
        return 0;
    }
    Debug::DebugManager::Log(level == Result::DeviceNotReset ? "reset:D3DERR_DEVICENOTRESET\n" : "reset:OK\n");
    // Each reset chooses the mode again from the preference; a full-screen request that finds no
    // mode has already switched to windowed parameters.
    if (FullScreenPreference()) SetFullScreenParameters();
    else SetWindowedParameters();
    return ApplyParameters();
}

int DirectXGraphics::ApplyParameters()
{
    if (screen) screen->ReleaseRenderTarget();
    // A failed reset shows in the render target that cannot be made next. In a window the
    // device's reset also gives the window a client area of the back buffer's size.
    device->Reset(presentParameters);
    // Without a screen there is no target to make, so the result is 0.
    return screen ? screen->CreateRenderTarget(device.get()) : 0;
}

void DirectXGraphics::FollowWindowSize()
{
    // Only a full-screen device follows the window's size; a windowed one keeps the game size.
    if (!device || !direct3D || IsWindowed()) return;
    int width = 0, height = 0;
    if (!direct3D->GetWindowSize(width, height)) return;
    if (width == displayWidth && height == displayHeight) return;
    displayWidth = width;
    displayHeight = height;
    presentParameters.backBufferWidth = width;
    presentParameters.backBufferHeight = height;
    // Any result but 1 asks the frame loop for a reset on a later frame.
    if (ApplyParameters() != 1) MarkNotReady();
}

TexturePtr DirectXGraphics::CaptureScreen(int withAlpha)
{
    if (!device || !screen || !screen->texture) return nullptr;
    TexturePtr result;
    if (device->CreateTexture(gameWidth, gameHeight, withAlpha == 1 ? Format::A8R8G8B8 : Format::X8R8G8B8, Usage::None,
                              &result) != Result::Ok ||
        !result)
        return nullptr;
    const TexturePtr& source = screen->texture;
    // The screen target is exactly the game size and not offset.
    if (letterboxOffset == 0 && source->Width() == gameWidth && source->Height() == gameHeight) {
        // The screen is the picture: read straight into the capture, no copy in between.
        if (device->GetRenderTargetData(source, *result) != Result::Ok) return nullptr;
        std::lock_guard<std::mutex> lock(result->Mutex());
        for (int y = 0; y < gameHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(result->Bits() + static_cast<std::size_t>(y) * result->Pitch());
            // The top byte of an X8R8G8B8 pixel is unused; setting it makes every pixel opaque in
            // either format.
            for (int x = 0; x < gameWidth; ++x) row[x] |= 0xFF000000u;
        }
        result->MarkChanged();
        return result;
    }
    TexturePtr copy;
    if (device->CreateTexture(source->Width(), source->Height(), source->GetFormat(), Usage::None, &copy) != Result::Ok ||
        !copy)
        return nullptr;
    if (device->GetRenderTargetData(source, *copy) != Result::Ok) return nullptr;
    // Rows are taken from the copy starting at the letterbox offset; every alpha becomes 255.
    const int rows = gameHeight;
    // Columns are clamped to the copy's width. A source row outside the copy is skipped, so that
    // capture row keeps whatever its new texture held.
    const int columns = std::min(gameWidth, copy->Width());
    // scoped_lock takes both mutexes together, so the order in which they are named cannot
    // deadlock.
    std::scoped_lock lock(copy->Mutex(), result->Mutex());
    for (int y = 0; y < rows; ++y) {
        // Example: with an offset of 40, capture row 0 is taken from copy row 40.
        const int sourceRow = y + letterboxOffset;
        if (sourceRow < 0 || sourceRow >= copy->Height()) continue;
        const auto* from = reinterpret_cast<const std::uint32_t*>(copy->Bits() + static_cast<std::size_t>(sourceRow) * copy->Pitch());
        auto* to = reinterpret_cast<std::uint32_t*>(result->Bits() + static_cast<std::size_t>(y) * result->Pitch());
        for (int x = 0; x < columns; ++x) to[x] = from[x] | 0xFF000000u;
    }
    result->MarkChanged();
    return result;
}

void DirectXGraphics::Release()
{
    // The screen goes before the device it was made on, and the device before the adapter that
    // created it.
    screen.reset();
    device.reset();
    direct3D.reset();
}

}  // namespace Drawing
