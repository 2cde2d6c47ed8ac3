// The story scripts: written in UTF-8 in sample/content/scenario/ and stored in the game's code
// page, CP932, as the engine reads them. Line breaks stay as written (a last line without one
// included).

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Generator.h"
#include "platform/system/CodePage.h"

SAMPLE_STEP(25, "scripts")
{
    const std::filesystem::path sources = Sample::Game::SourceFolder() / "content" / "scenario";
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        if (entry.path().extension() != ".qv") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!Platform::IsCp932Representable(text.str()))
            throw std::runtime_error("script not representable in CP932: " + entry.path().string());
        game.WriteFile(game.ResourceFolder() / "Scenario" / entry.path().filename(), Platform::Utf8ToCp932(text.str()));
    }
}
