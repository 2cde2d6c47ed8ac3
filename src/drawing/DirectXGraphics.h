#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Device.h"
#include "utility/Singleton.h"

namespace Drawing {

class Screen;

// The one drawing device of the program with its present parameters, the logical game size,
// the back-buffer size and the screen render target every scene is drawn into.
class DirectXGraphics : public Utility::Singleton<DirectXGraphics> {
public:
    DirectXGraphics();
    ~DirectXGraphics() override;

    // Unchanged presents after which a page counts as settled (half a second at 60 frames/s).
    static constexpr std::uint32_t SettledFrames = 30;

    // Creates the device for the main window at the game size; false when none can be made
    // (no graphics system, a desktop that is not 32-bit, or every form of creation failed).
    bool Initialize(int gameWidth, int gameHeight);
    // Windowed parameters at the game size; marks the device for a reset on the next frame.
    void SetWindowedParameters();
    // Full screen at the desktop's own mode; false (and windowed parameters) when the desktop
    // is smaller than the game or offers no such mode.
    bool SetFullScreenParameters();
    // The lost-device reset: 1 when the device is usable again with a new screen target.
    int Reset();
    // Full screen: takes the size the window really has as the display size (a window manager
    // may refuse the desktop's size, or grant it late) and resets the device to it, so the
    // picture and the pointer are placed by what is on screen. Once per frame, before drawing.
    void FollowWindowSize();
    // A new texture of the game size holding the screen render target, every alpha 255;
    // A8R8G8B8 when withAlpha is 1, else X8R8G8B8. Null on any failure.
    Platform::Graphics::TexturePtr CaptureScreen(int withAlpha);
    // Releases the screen target, the device and the graphics system.
    void Release();

    Platform::Graphics::Device* GetDevice() const { return device.get(); }
    int GetGameWidth() const { return gameWidth; }
    int GetGameHeight() const { return gameHeight; }
    int GetDisplayWidth() const { return displayWidth; }
    int GetDisplayHeight() const { return displayHeight; }
    bool IsWindowed() const { return presentParameters.windowed; }
    int GetLetterboxOffset() const { return letterboxOffset; }

    // The device of the published instance, or null.
    static Platform::Graphics::Device* Device();

    // Where the graphics system comes from: the main window unless a test gives another.
    using AdapterFactory = std::function<std::unique_ptr<Platform::Graphics::Adapter>()>;
    static void SetAdapterFactoryForTesting(AdapterFactory factory);

    // The player's full-screen preference (the preferences' "fullscreen" unless a test says).
    bool FullScreenPreference() const;

    // The frame loop's "device not ready" flag, cleared by the parameter setters; and a test's
    // own full-screen preference.
    std::function<void()> onDeviceNotReady;
    std::function<bool()> fullScreenPreference;

    std::unique_ptr<Platform::Graphics::Adapter> direct3D;
    std::unique_ptr<Platform::Graphics::Device> device;
    Platform::Graphics::PresentParameters presentParameters;
    int letterboxOffset = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    int gameWidth = 0;
    int gameHeight = 0;
    std::unique_ptr<Screen> screen;

private:
    void FillWindowedParameters();
    // Resets the device to the present parameters with a new screen target; 1 when usable.
    int ApplyParameters();
    void MarkNotReady()
    {
        if (onDeviceNotReady) onDeviceNotReady();
    }
};

}  // namespace Drawing
