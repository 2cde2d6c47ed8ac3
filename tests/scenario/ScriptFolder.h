#pragma once

// A game folder for script tests: the file manager, settings and play data, scripts written in
// CP932 to disk and, after Pack, into the scenario archive as well.

#include <map>
#include <string>
#include <vector>

#include "ArchivePacker.h"
#include "support/TempFolder.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "platform/system/CodePage.h"
#include "setting/SettingManager.h"
#include "variable/PlayData.h"

namespace TestSupport {

class ScriptFolder {
public:
    ScriptFolder()
        : files_(IO::FileManager::Locations{(root_.Path() / "System" / "zandrel").string(),
                                            (root_.Path() / "user").string(), root_.Path().string()})
    {
    }

    // Writes "Resource/Scenario/<name>.qv" from UTF-8 text (stored in CP932 unless `raw`).
    void Script(const std::string& name, const std::string& text, bool raw = false)
    {
        const std::string bytes = raw ? text : Platform::Utf8ToCp932(text);
        root_.Write("Resource/Scenario/" + name + ".qv", bytes);
        const std::string entry = Sample::EntryName("Scenario/" + name + ".qv");
        // A script written again replaces its entry.
        std::erase_if(entries_, [&](const Sample::ArchiveEntry& e) { return e.name == entry; });
        entries_.push_back({entry, bytes});
    }
    // Puts every script written so far into the scenario archive and loads the archives.
    void Pack()
    {
        root_.Write("Resource/scenario.kzp", Sample::BuildArchive(entries_));
        archives_.Load(root_.Windows() + "Resource\\");
    }
    // The script's file on disk.
    std::filesystem::path ScriptFile(const std::string& name) const
    {
        return root_.Path() / "Resource" / "Scenario" / (name + ".qv");
    }
    void RemoveScript(const std::string& name)
    {
        std::filesystem::remove(root_.Path() / "Resource" / "Scenario" / (name + ".qv"));
    }

    Setting::SettingManager settings;
    Variable::PlayData play;

private:
    TempFolder root_;
    IO::FileManager files_;
    IO::PackedFileManager archives_;
    std::vector<Sample::ArchiveEntry> entries_;
};

}  // namespace TestSupport
