/*
 * Lays out a game under one temporary root: game/System holds plain and scrambled gamedata and
 * savedata databases built from the sample schemas and rows, next to tmp and user folders. The
 * constructor points TMPDIR at tmp for the object's lifetime. StartManagers then makes the file
 * and settings managers over these folders, with the company and product names that UserFolder's
 * path mirrors.
 */
#pragma once

// A game laid out in a temporary folder: the program's folder with the shipped databases built
// from sample/schema/, a per-user root and a temporary folder of its own ($TMPDIR points there).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/TempFolder.h"
#include "support/SchemaDatabase.h"
#include "io/FileManager.h"
#include "io/Scrambler.h"
#include "setting/SettingManager.h"

namespace TestSupport {

class GameFolder {
public:
    GameFolder()
    {
        std::filesystem::create_directories(Program());
        std::filesystem::create_directories(Temp());
        std::filesystem::create_directories(root_.Path() / "user");
        // The 1 overwrites any TMPDIR already set; the destructor unsets it rather than restoring
        // it.
        setenv("TMPDIR", Temp().c_str(), 1);
        BuildDatabase("gamedata", Program() / "gamedata.qved", Program() / "gd.dat");
        BuildDatabase("savedata", Program() / "savedata.qved", Program() / "sd.dat");
    }
    ~GameFolder() { unsetenv("TMPDIR"); }

    std::filesystem::path Program() const { return root_.Path() / "game" / "System"; }
    std::filesystem::path Temp() const { return root_.Path() / "tmp"; }
    std::filesystem::path UserFolder() const { return root_.Path() / "user" / "Maker" / "Game" / "1.0"; }

    // The file and settings managers the engine starts with, for one run.
    void StartManagers(int saveDataCrypt, int gameDataCrypt)
    {
        // Old managers end first, settings before files, so each call starts a fresh run.
        settings_.reset();
        files_.reset();
        files_ = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{(Program() / "zandrel").string(), (root_.Path() / "user").string(), Temp().string()});
        settings_ = std::make_unique<Setting::SettingManager>();
        settings_->system.companyName = "Maker";
        settings_->system.productName = "Game";
        settings_->system.version = 100;
        settings_->system.saveDataCrypt = saveDataCrypt;
        settings_->system.gameDataCrypt = gameDataCrypt;
    }
    Setting::SettingManager& Settings() { return *settings_; }

    static std::string ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Inverted(std::string bytes)
    {
        // The string is taken by value, so the caller's bytes stay unchanged.
        IO::InvertBytes(bytes.data(), bytes.size());
        return bytes;
    }
    // The header is built with an explicit length of 16 so its trailing NUL is compared too.
    static bool IsSqlite(const std::string& bytes) { return bytes.rfind(std::string("SQLite format 3\0", 16), 0) == 0; }

private:
    static void BuildDatabase(const std::string& which, const std::filesystem::path& plain,
                              const std::filesystem::path& scrambled)
    {
        {
            // The inner scope closes the connection before the file is read back for scrambling.
            SQLite::Connection db;
            ASSERT_TRUE(db.Open(plain.string()));
            ApplySchema(db, which, true);
        }
        // The scrambled file holds the plain database's bytes after InvertBytes.
        std::ofstream(scrambled, std::ios::binary) << Inverted(ReadBytes(plain));
    }

    TempFolder root_;
    std::unique_ptr<IO::FileManager> files_;
    std::unique_ptr<Setting::SettingManager> settings_;
};

}  // namespace TestSupport
