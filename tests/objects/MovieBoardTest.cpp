// The movie board on the recording device: a fixture movie opened from the game's movie folder,
// driven by a fixed clock.

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "support/TestMovies.h"
#include "support/ObjectsFixture.h"
#include "objects/MovieBoard.h"
#include "platform/system/Clock.h"
#include "platform/fs/FileSystem.h"

namespace {

using TestSupport::WaitUntil;

class Fixtures : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::filesystem::create_directories(TestSupport::MovieFolder());
        TestSupport::MakeMovie("small.dat", 640, 360, false);
        TestSupport::MakeSoundOnlyMovie("soundonly.dat");
    }
    void TearDown() override { TestSupport::RemoveMovies(); }
};
const auto* const fixtures = ::testing::AddGlobalTestEnvironment(new Fixtures);

std::atomic<std::uint32_t> now{0};

int Red(std::uint32_t texel) { return (texel >> 16) & 0xFF; }

class MovieBoardTest : public ObjectsTesting::ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        now = 2000;
        Platform::SetClockForTesting([] { return now.load(); });
        settings->system.window.size.width = 1024;
        settings->system.window.size.height = 576;
        const auto movies = root / "Resource" / "Movie";
        std::filesystem::create_directories(movies);
        for (const char* name : {"small.dat", "soundonly.dat"})
            std::filesystem::copy_file(TestSupport::MovieFolder() / name, movies / name);
    }
    void TearDown() override
    {
        movie.reset();
        Platform::SetClockForTesting({});
        ObjectsFixture::TearDown();
    }

    std::string MoviePath(const std::string& name) { return files->GetPath(IO::FileManager::Movie) + name; }
    static void ClockAtFrame(int i) { now = 2000 + std::uint32_t(std::ceil(i * 1000.0 / TestSupport::MovieFps)); }
    // The picture index the board's texture shows, from the red of its top half.
    int ShownFrame() { return TestSupport::FrameFromRed(Red(ObjectsTesting::PixelAt(*movie->board->texture->texture, 10, 10))); }

    std::unique_ptr<Objects::MovieBoard> movie = std::make_unique<Objects::MovieBoard>();
};

TEST_F(MovieBoardTest, OpensStoppedSilentAndStretchedOverTheWindow)
{
    movie->Open(MoviePath("small"));
    ASSERT_NE(movie->board, nullptr);
    EXPECT_EQ(movie->renderer.videoWidth, 640);
    EXPECT_EQ(movie->renderer.videoHeight, 360);
    EXPECT_EQ(movie->board->vertex->width, 1024);
    EXPECT_EQ(movie->board->vertex->height, 576);
    EXPECT_EQ(movie->board->texture->texture, movie->renderer.writerFilter->texture);
    EXPECT_EQ(movie->renderer.basicAudio->GetVolume(), -10000);
    now += 1000;
    EXPECT_EQ(movie->renderer.mediaPosition->GetCurrentPosition(), 0.0);  // the owner runs it

    // Neither the object's place nor its alpha or colours reach the board.
    movie->x = 100;
    movie->y = 50;
    movie->offsetX = 7;
    movie->alpha = 10;
    movie->cornerColors[0] = 0xFF0000FFu;
    movie->Draw();
    ASSERT_EQ(Recording().draws.size(), 1u);
    const auto& draw = Recording().draws[0];
    EXPECT_EQ(draw.world, movie->board->WorldTransform(nullptr));
    EXPECT_EQ(movie->board->x, 0);
    EXPECT_EQ(movie->board->y, 0);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& v : draw.vertices) {
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        left = std::min(left, v.x), right = std::max(right, v.x);
        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
    EXPECT_FLOAT_EQ(right - left, 1024.0f);
    EXPECT_FLOAT_EQ(bottom - top, 576.0f);
}

// What cannot be shown leaves no board; the object then updates and draws nothing, and a movie
// that could not be opened counts as finished so that nobody waits for it.
TEST_F(MovieBoardTest, NothingToShowLeavesNoBoard)
{
    movie->Open("");
    EXPECT_EQ(movie->board, nullptr);
    EXPECT_EQ(movie->renderer.writerFilter, nullptr);
    for (const auto& line : debug->Lines()) EXPECT_EQ(line.find("ムービー"), std::string::npos) << line;

    const std::string missing = MoviePath("absent");
    movie->Open(missing);
    EXPECT_EQ(movie->board, nullptr);
    EXPECT_TRUE(Logged("ムービーファイルの読み込みに失敗しました。(" + Platform::Fs::ToPosixPath(missing) + ".dat)"));
    ASSERT_NE(movie->renderer.writerFilter, nullptr);
    EXPECT_TRUE(movie->renderer.writerFilter->EndOfStreamDelivered());

    WriteResource("Movie/text.dat", "not a movie at all\n");
    movie->Open(MoviePath("text"));
    EXPECT_EQ(movie->board, nullptr);
    EXPECT_TRUE(Logged("ムービーファイルの読み込みに失敗しました。(" + IO::ResolveDiskPath(EnginePath("Movie/text.dat")) + ")"));

    movie->Open(MoviePath("soundonly"));  // opens, but there is no picture for a board
    EXPECT_EQ(movie->board, nullptr);

    movie->loop = 1;
    movie->Update();
    movie->Draw();
    movie->Finalize();
    EXPECT_TRUE(Recording().draws.empty());
    EXPECT_TRUE(boards->Boards().empty());
}

// Past its stop time a looping movie starts again at the next update; a movie played once stays
// on its last picture and reports the end.
TEST_F(MovieBoardTest, LoopingRestartsAtTheEndAndPlayingOnceStays)
{
    for (const int loop : {1, 0}) {
        SCOPED_TRACE(loop);
        movie = std::make_unique<Objects::MovieBoard>();
        ClockAtFrame(0);
        movie->Open(MoviePath("small"));
        ASSERT_NE(movie->board, nullptr);
        movie->loop = loop;
        movie->renderer.mediaControl->Run();
        ClockAtFrame(TestSupport::MovieFrames - 1);
        ASSERT_TRUE(WaitUntil([&] { return movie->renderer.writerFilter->EndOfStreamDelivered(); }));
        ASSERT_TRUE(WaitUntil([&] {
            return movie->renderer.mediaPosition->GetStopTime() <= movie->renderer.mediaPosition->GetCurrentPosition();
        }));
        EXPECT_EQ(ShownFrame(), TestSupport::MovieFrames - 1);

        movie->Update();
        if (loop) {
            EXPECT_LT(movie->renderer.mediaPosition->GetCurrentPosition(), 0.05);
            EXPECT_FALSE(movie->renderer.writerFilter->EndOfStreamDelivered());
            EXPECT_TRUE(WaitUntil([&] { return ShownFrame() == 0; }));
        } else {
            now += 500;
            movie->Update();
            EXPECT_TRUE(movie->renderer.writerFilter->EndOfStreamDelivered());
            EXPECT_EQ(ShownFrame(), TestSupport::MovieFrames - 1);
        }
        movie->Finalize();
        EXPECT_EQ(movie->board, nullptr);
        EXPECT_TRUE(boards->Boards().empty());
    }
}

// Drawing waits while the decode thread writes a picture; finalising a running movie stops it
// without waiting on that lock and then releases the board.
TEST_F(MovieBoardTest, DrawHoldsTheMovieLockAndFinaliseStopsTheMovieFirst)
{
    movie->Open(MoviePath("small"));
    ASSERT_NE(movie->board, nullptr);
    movie->loop = 1;
    movie->renderer.mediaControl->Run();

    std::promise<void> taken, release;
    std::thread writer([&] {
        std::lock_guard<MovieLock> hold(movie->lock);
        taken.set_value();
        release.get_future().wait();
    });
    taken.get_future().wait();
    auto drawn = std::async(std::launch::async, [&] { movie->Draw(); });
    EXPECT_EQ(drawn.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    drawn.get();
    writer.join();
    EXPECT_EQ(Recording().draws.size(), 1u);

    // Pictures keep coming while the clock runs; finalise in the middle of it.
    for (int i = 0; i < 5; ++i) {
        ClockAtFrame(i);
        movie->Update();
        movie->Draw();
    }
    EXPECT_TRUE(WaitUntil([&] { return ShownFrame() == 4; }));
    ClockAtFrame(TestSupport::MovieFrames - 1);
    movie->Finalize();
    EXPECT_EQ(movie->board, nullptr);
    EXPECT_EQ(movie->renderer.mediaControl, nullptr);
    EXPECT_TRUE(boards->Boards().empty());
    movie->Draw();
    movie->Update();
    EXPECT_EQ(Recording().draws.size(), 6u);
}

}  // namespace
