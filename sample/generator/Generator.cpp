/*
 * Creates the sample game's folders and files and keeps the steps that fill them: each
 * StepRegistration, made by SAMPLE_STEP during static initialisation, appends to one shared list,
 * and Steps() sorts that list by order on every call, stably, so steps with equal order keep their
 * registration order.
 */
#include "Generator.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace Sample {

void Game::Prepare() const
{
    std::filesystem::create_directories(ProgramFolder());
    for (const char* sub : {"Movie", "Object", "Scenario", "Sound/BGM", "Sound/SE", "Sound/Voice",
                            "Texture", "Layout"}) {
        std::filesystem::create_directories(ResourceFolder() / sub);
    }
}

std::filesystem::path Game::SourceFolder() { return ZANDREL_SAMPLE_DIR; }

void Game::WriteFile(const std::filesystem::path& path, const std::string& bytes) const
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<Step>& MutableSteps()
{
    // Built on first use, so registrations from any file's static initialisers find it ready
    // whatever order the files are initialised in.
    static std::vector<Step> steps;
    return steps;
}

const std::vector<Step>& Steps()
{
    auto& steps = MutableSteps();
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.order < b.order; });
    return steps;
}

StepRegistration::StepRegistration(int order, const char* name, std::function<void(Game&)> run)
{
    MutableSteps().push_back(Step{order, name, std::move(run)});
}

}  // namespace Sample
