// Movies: opened by content, then pictures (converted as the movie writer copies them) and sound
// taken in turn, as the movie player's threads take them (the first few hundred of each).

#include <string>
#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "platform/media/MovieDecoder.h"

ZANDREL_FUZZ_TARGET(Movie)
{
    using Kind = Platform::Media::MovieDecoder::Output::Kind;
    Fuzz::UseEnvironment();
    Fuzz::WriteResource("Movie/fuzz.dat", data, size);
    Platform::Media::MovieDecoder decoder;
    if (!decoder.Open(Fuzz::DiskPath("Movie/fuzz.dat"))) return;
    const auto& info = decoder.Info();
    std::vector<std::uint8_t> dib(info.hasVideo ? std::size_t(Platform::Media::DibPitch(info.width)) * info.height : 0);
    bool pictures = info.hasVideo;
    bool sound = info.hasAudio;
    for (int step = 0; step < 300 && (pictures || sound); ++step) {
        if (pictures) {
            auto out = decoder.NextPicture();
            if (out.kind == Kind::Video && out.picture) decoder.ToDib(*out.picture, dib.data());
            if (out.kind == Kind::End || out.kind == Kind::Failed) pictures = false;
        }
        if (sound) {
            const auto out = decoder.NextSound();
            if (out.kind == Kind::End || out.kind == Kind::Failed) sound = false;
        }
    }
}
