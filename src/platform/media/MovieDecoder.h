#pragma once

// Decoding of one movie file with FFmpeg (its libraries loaded by the first Open): the container
// is recognised by its content (never by the file name), pictures come out one by one with their
// times and can be converted to the 24-bit bottom-up rows the movie writer copies; sound comes out
// as interleaved 16-bit PCM in the format the movie opened with. Pictures and sound are read each
// at their own pace: the packets of the other stream met on the way wait in a queue of their own.
// Not thread-safe: one thread at a time uses a decoder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Media {

// Bytes per row of a 24-bit picture whose rows are padded to a multiple of 4 bytes.
constexpr int DibPitch(int width) { return (3 * width + 3) & ~3; }

struct MovieInfo {
    bool hasVideo = false;
    int width = 0;
    int height = 0;
    double frameDuration = 0.0;  // seconds per picture
    bool hasAudio = false;
    int sampleRate = 0;  // of the PCM handed out
    int channels = 0;    // 1 or 2
    double duration = -1.0;  // seconds; negative when the file does not tell
};

class MovieDecoder {
public:
    struct Picture;
    struct PictureDeleter {
        void operator()(Picture* picture) const noexcept;
    };
    using PicturePtr = std::unique_ptr<Picture, PictureDeleter>;

    struct Output {
        // Waiting: nothing now, because reading on would overfill the other stream's queue; the
        // other stream must be taken first.
        enum class Kind { Video, Audio, End, Failed, Waiting };
        Kind kind = Kind::End;
        double time = 0.0;  // seconds from the first picture; sound may begin a little before it
        PicturePtr picture;                 // Video
        std::vector<std::int16_t> samples;  // Audio: interleaved, Info().channels a frame
    };

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // False, with a short reason, when the file is missing, is not a movie or holds nothing
    // that can be decoded.
    bool Open(const std::string& path, std::string* reason = nullptr);
    void Close();
    bool IsOpen() const;
    const MovieInfo& Info() const { return info_; }

    // The next picture (Video), or End once the pictures are over (at once without pictures).
    // Failed when the file cannot be read on or its data does not recover; after that both
    // return End.
    Output NextPicture();
    // The next block of sound (Audio), like NextPicture.
    Output NextSound();

    // Writes `picture` as Info().height rows of DibPitch(Info().width) bytes, three bytes a pixel
    // (blue, green, red), the bottom row of the picture first. Padding bytes are left alone.
    bool ToDib(const Picture& picture, std::uint8_t* dib);

    // Repositions so that the following outputs start at or before `seconds`.
    bool Seek(double seconds);

    // Why the last Open failed or why Next returned Failed.
    const std::string& Reason() const { return reason_; }

private:
    struct State;
    Output Decode(bool pictures);
    bool ConvertSound(Output& out);
    Output Fail(std::string why);

    std::unique_ptr<State> state_;
    MovieInfo info_;
    std::string reason_;
};

}  // namespace Platform::Media
