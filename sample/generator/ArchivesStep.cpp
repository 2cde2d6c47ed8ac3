// Packs the sample game's resource tree into one archive per top-level folder (movies stay on
// disk), and writes the scrambled settings of the archive modes: Variants/pack1 and
// Variants/pack2 each hold a System/pf.dat for a copy of the game that reads from the archives.
// Runs last, after every step that writes resources.

#include <sstream>

#include "ArchivePacker.h"
#include "Generator.h"
#include "SampleSettings.h"

SAMPLE_STEP(1000, "archives")
{
    for (const auto& entry : std::filesystem::directory_iterator(game.ResourceFolder())) {
        if (!entry.is_directory()) continue;
        std::string folder = entry.path().filename().string();
        if (folder == "Movie") continue;
        Sample::PackFolder(game.ResourceFolder(), folder);
    }
    for (int pack : {1, 2}) {
        std::ostringstream xml;
        Setting::WriteSettings(Sample::SampleSettings(pack), xml);
        std::string bytes = xml.str();
        for (char& c : bytes) c = static_cast<char>(~static_cast<unsigned char>(c));
        game.WriteFile(game.Root() / "Variants" / ("pack" + std::to_string(pack)) / "System" / "pf.dat", bytes);
    }
}
