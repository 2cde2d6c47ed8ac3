#pragma once

// Movies drawn like any other board: the renderer plays one movie file and its writer copies each
// picture into a texture at the picture's time, on the movie's decode thread, under a lock that
// the owner of the movie also holds while it draws. The texture is written on the CPU only; the
// device uploads it on the window thread when the owner draws it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/Device.h"
#include "platform/media/MoviePlayer.h"

namespace Platform::Media {
class DeviceAudioSink;
}

// The lock an owner shares with its movie: held by the writer while it copies a picture and by
// the owner while it draws the picture's board.
using MovieLock = std::recursive_mutex;

// The renderer's picture sink: one texture of the movie's size, 0xFFRRGGBB texels.
class MovieWriter : public Platform::Media::FrameSink {
public:
    MovieWriter() = default;
    ~MovieWriter() override = default;

    // The movie's picture size is known: creates the frame texture once. False (and no picture
    // is ever copied) when the texture cannot be made.
    bool SetMediaType(int width, int height);
    // One picture: `height` rows of `sourcePitch` bytes, blue, green, red, bottom row first.
    // Copied to the texture with the owner's lock held; dropped when the texture cannot be locked.
    void DoRenderSample(const std::uint8_t* data);
    // Whether the movie's last picture has been delivered (also: the movie never played).
    bool EndOfStreamDelivered() const { return !player || player->EndOfStream(); }

    void DeliverFrame(const std::uint8_t* dib, int width, int height, int pitch, double time) override;

    // Bytes per source row: three a pixel, rounded up to a multiple of 4.
    static constexpr int SourcePitch(int width) { return (3 * width + 3) & ~3; }

    Platform::Graphics::Format textureFormat = Platform::Graphics::Format::A8R8G8B8;
    int videoWidth = 0;
    int videoHeight = 0;
    int sourcePitch = 0;
    Platform::Graphics::Device* device = nullptr;
    Platform::Graphics::TexturePtr texture;
    MovieLock* ownerLock = nullptr;
    const Platform::Media::MoviePlayer* player = nullptr;
};

namespace Drawing {

// Starting and stopping the movie.
class MediaControl {
public:
    explicit MediaControl(Platform::Media::MoviePlayer& player) : player_(player) {}
    void Run() { player_.Run(); }
    void Stop() { player_.Stop(); }
    bool IsRunning() const { return player_.IsRunning(); }

private:
    Platform::Media::MoviePlayer& player_;
};

// Position and length in seconds.
class MediaPosition {
public:
    explicit MediaPosition(Platform::Media::MoviePlayer& player) : player_(player) {}
    double GetCurrentPosition() const { return player_.CurrentPosition(); }
    double GetStopTime() const { return player_.StopTime(); }
    void SetCurrentPosition(double seconds) { player_.SetCurrentPosition(seconds); }

private:
    Platform::Media::MoviePlayer& player_;
};

// The movie's sound volume in hundredths of a decibel, -10000 (silent) to 0.
class BasicAudio {
public:
    explicit BasicAudio(Platform::Media::MoviePlayer& player) : player_(player) {}
    bool SetVolume(int hundredthsDb) { return player_.SetVolume(hundredthsDb); }
    int GetVolume() const { return player_.Volume(); }

private:
    Platform::Media::MoviePlayer& player_;
};

class MovieRenderer {
public:
    MovieRenderer();
    virtual ~MovieRenderer();
    MovieRenderer(const MovieRenderer&) = delete;
    MovieRenderer& operator=(const MovieRenderer&) = delete;

    // Opens the movie file (UTF-8 path, read from disk) and leaves it stopped. A file that cannot
    // be played is logged and reported as false; its writer then reports the end of the stream.
    // A movie whose pictures cannot reach the writer still opens, without a texture.
    bool Open(Platform::Graphics::Device* device, const std::string& path);
    // Stops the movie and lets go of its controls, its file and decoder, its sound stream and the
    // writer's frame texture; nothing when it is not open.
    void Close();

    int videoWidth = 0;
    int videoHeight = 0;
    int sourcePitch = 0;
    Platform::Graphics::Device* device = nullptr;
    MovieLock* lock = nullptr;  // set by the owner before Open
    MediaControl* mediaControl = nullptr;
    MediaPosition* mediaPosition = nullptr;
    MovieWriter* writerFilter = nullptr;
    BasicAudio* basicAudio = nullptr;

private:
    std::unique_ptr<Platform::Media::MoviePlayer> graph_;
    std::unique_ptr<MovieWriter> writer_;
    std::unique_ptr<Platform::Media::DeviceAudioSink> sound_;
    std::unique_ptr<MediaControl> control_;
    std::unique_ptr<MediaPosition> position_;
    std::unique_ptr<BasicAudio> audio_;
};

}  // namespace Drawing
