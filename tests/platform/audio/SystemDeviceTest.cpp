#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace {

// Threads of this process that SDL runs an audio device on.
int AudioDeviceThreads()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind("SDLAudio", 0) == 0) ++count;
    }
    return count;
}

// Through SDL's dummy driver (set by the test environment): the device's own thread pulls the mix.
TEST(SystemAudioDevice, PlaysAOneShotToItsEnd)
{
    auto device = Platform::OpenSystemAudioDevice();
    if (!device) GTEST_SKIP() << "no audio device";
    EXPECT_GT(device->OutputRate(), 0);
    auto buffer = device->CreateSoundBuffer(Platform::PcmFormat{2, 44100}, 4410 * 4);  // 100 ms
    ASSERT_NE(buffer, nullptr);
    std::vector<std::int16_t> tone(4410 * 2, 3000);
    buffer->Write(0, tone.data(), 4410 * 4);
    buffer->Play(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (buffer->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 4410u * 4);
}

// Once nothing has been heard for a while the device rests, with no thread of its own waking for
// the silence; woken, it plays the next sound whole.
TEST(SystemAudioDevice, RestsWhileSilentAndPlaysTheNextSoundAfterWaking)
{
    auto device = Platform::OpenSystemAudioDevice();
    if (!device) GTEST_SKIP() << "no audio device";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device->Pulling() && std::chrono::steady_clock::now() < deadline) {
        device->Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(device->Pulling());
    EXPECT_EQ(AudioDeviceThreads(), 0);
    bool restingSeen = false;
    device->IfResting([&] { restingSeen = true; });
    EXPECT_TRUE(restingSeen);

    auto buffer = device->CreateSoundBuffer(Platform::PcmFormat{2, 44100}, 4410 * 4);
    ASSERT_NE(buffer, nullptr);
    std::vector<std::int16_t> tone(4410 * 2, 3000);
    buffer->Write(0, tone.data(), 4410 * 4);
    device->Wake();
    // The new thread names itself once it runs.
    while (AudioDeviceThreads() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(AudioDeviceThreads(), 1);
    buffer->Play(false);
    while (buffer->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        device->Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 4410u * 4);
}

}  // namespace
