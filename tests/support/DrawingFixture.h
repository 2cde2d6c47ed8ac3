/*
 * Gives each test a fresh drawing device, board manager, debug log and scratch folder, built by
 * Start (called from SetUp at 1024 x 576) and ended by TearDown in reverse order. Start installs
 * an adapter factory before the device exists, so Initialize gets either a standalone GL adapter
 * or a recording adapter whose raw pointer the fixture keeps in `adapter`. The device's not-ready
 * callback and full-screen query are routed to the deviceReady and fullScreen fields.
 */
#pragma once

// A device object on the recording device (or on GL in a hidden window), the board manager and
// the debug log, with helpers for picture files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "io/ResourceFile.h"
#include "drawing/TextureBoard.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/image/Png.h"

namespace DrawingTesting {

class DrawingFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(1024, 576); }

    void Start(int width, int height, bool gl = false)
    {
        debug = std::make_unique<Debug::DebugManager>();
        if (gl) {
            Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
                [width, height] { return Platform::Graphics::CreateStandaloneGlAdapter(width, height); });
        } else {
            // Runs inside Initialize, so configureAdapter only affects the adapter if it was set
            // before Start ran.
            Drawing::DirectXGraphics::SetAdapterFactoryForTesting([this] {
                auto a = std::make_unique<Platform::Graphics::RecordingAdapter>();
                adapter = a.get();
                configureAdapter(*a);
                return a;
            });
        }
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        graphics->onDeviceNotReady = [this] { deviceReady = 0; };
        graphics->fullScreenPreference = [this] { return fullScreen; };
        // A failed assertion returns from Start alone, leaving boards null and folder empty.
        ASSERT_TRUE(graphics->Initialize(width, height));
        boards = std::make_unique<Drawing::TextureBoardManager>();
        // The process id and test name keep folders of parallel runs and of different tests apart.
        folder = std::filesystem::temp_directory_path() /
                 ("zandrel_drawing_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        boards.reset();
        graphics.reset();
        // Cleared because the factory lambda captures this fixture, which is gone after the test.
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        IO::SetResourceOverridesForTesting({});
        debug.reset();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(folder, ignored);
    }

    Platform::Graphics::RecordingDevice& Recording()
    {
        // Only valid when Start ran without gl, since only then did the recording adapter make the
        // device.
        return *static_cast<Platform::Graphics::RecordingDevice*>(graphics->device.get());
    }

    // A PNG of w x h filled with `color` (or with `pixels`), written under the test folder.
    std::string WritePng(const std::string& name, int w, int h, std::uint32_t color,
                         std::vector<std::uint32_t> pixels = {})
    {
        // With no pixels given, w*h copies of color are made, e.g. 4 x 2 gives 8; the size_t cast
        // keeps the product out of int range.
        if (pixels.empty()) pixels.assign(static_cast<std::size_t>(w) * h, color);
        std::string bytes;
        // The row pitch is w*4 bytes, one 32-bit pixel per column.
        EXPECT_TRUE(Platform::Image::EncodePng(pixels.data(), w, h, w * 4, true, &bytes));
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    bool Logged(const std::string& line) const
    {
        const auto lines = debug->Lines();
        // A line counts only if it matches whole, not as a prefix.
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::function<void(Platform::Graphics::RecordingAdapter&)> configureAdapter = [](auto&) {};
    Platform::Graphics::RecordingAdapter* adapter = nullptr;
    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::filesystem::path folder;
    int deviceReady = 1;
    bool fullScreen = false;
};

}  // namespace DrawingTesting
