// A program of its own: nothing else in it may bring FFmpeg in (the movie tests' encoder does).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/media/MovieDecoder.h"

namespace {

const std::string Movie = std::string(ZANDREL_BINARY_DIR) + "/game/Resource/Movie/sea.dat";

bool Mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + library) != std::string::npos) return true;
    return false;
}

// Most runs never play a movie, or play one late: FFmpeg's hundred libraries come with the first.
TEST(MovieLibraries, LoadWithTheFirstMovieAndNotBefore)
{
    if (!std::ifstream(Movie)) GTEST_SKIP() << "no sample movie";
    const std::vector<std::string> libraries = {"libavformat.so", "libavcodec.so", "libswscale.so",
                                                "libswresample.so", "libavutil.so"};
    for (const std::string& library : libraries) EXPECT_FALSE(Mapped(library)) << library << " before any movie";

    Platform::Media::MovieDecoder decoder;
    std::string reason;
    ASSERT_TRUE(decoder.Open(Movie, &reason)) << reason;
    for (const std::string& library : libraries) EXPECT_TRUE(Mapped(library)) << library << " after a movie opened";
    ASSERT_TRUE(decoder.Info().hasVideo);
    Platform::Media::MovieDecoder::Output out = decoder.NextPicture();
    ASSERT_EQ(out.kind, Platform::Media::MovieDecoder::Output::Kind::Video) << decoder.Reason();
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(Platform::Media::DibPitch(decoder.Info().width)) *
                                  decoder.Info().height);
    EXPECT_TRUE(decoder.ToDib(*out.picture, dib.data()));

    // A second decoder uses what the first loaded; a file that is no movie still fails as such.
    Platform::Media::MovieDecoder other;
    EXPECT_FALSE(other.Open(std::string(ZANDREL_BINARY_DIR) + "/game/System/Preference.xml", &reason));
    EXPECT_NE(reason.find("not a movie"), std::string::npos) << reason;
}

}  // namespace
