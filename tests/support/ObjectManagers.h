#pragma once

// The managers display objects need, on the recording device: debug log, file manager over a
// game folder, settings, drawing device and board manager. Shared by the objects fixture and the
// fuzz targets (which run without GoogleTest).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "platform/graphics/RecordingDevice.h"
#include "setting/SettingManager.h"

namespace ObjectsTesting {

struct ObjectManagers {
    // Makes the managers over a fresh game folder at `folder`; false when the drawing device
    // does not start.
    bool StartManagers(const std::filesystem::path& folder)
    {
        root = folder;
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "System");
        debug = std::make_unique<Debug::DebugManager>();
        files = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{(root / "System" / "zandrel").string(), (root / "user").string(),
                                       (root / "tmp").string()});
        settings = std::make_unique<Setting::SettingManager>();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        if (!graphics->Initialize(1024, 576)) return false;
        boards = std::make_unique<Drawing::TextureBoardManager>();
        return true;
    }

    // Ends the managers in the reverse order and removes the game folder.
    void StopManagers()
    {
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
        settings.reset();
        files.reset();
        debug.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A file under Resource/ (relative path with '/'); its path on disk.
    std::string WriteResource(const std::string& relative, const std::string& bytes)
    {
        const auto path = root / "Resource" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path.string();
    }

    // The engine's name of a file under Resource/ (backslashes).
    std::string EnginePath(const std::string& relative)
    {
        std::string tail = relative;
        std::replace(tail.begin(), tail.end(), '/', '\\');
        return files->GetPath(IO::FileManager::Resource) + tail;
    }

    std::filesystem::path root;
    std::unique_ptr<Debug::DebugManager> debug;
    std::unique_ptr<IO::FileManager> files;
    std::unique_ptr<Setting::SettingManager> settings;
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
};

}  // namespace ObjectsTesting
