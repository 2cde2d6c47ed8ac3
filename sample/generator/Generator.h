#pragma once

// The sample-game generator: every content file of the sample game is made by one step.
// A step is registered from its own source file with SAMPLE_STEP(order, name) so that steps
// written for different parts of the engine do not touch each other's files.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Sample {

class Game {
public:
    explicit Game(std::filesystem::path root) : root_(std::move(root)) {}

    // Creates the folder layout: System/ (the program's folder) and Resource/ beside it.
    void Prepare() const;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path ProgramFolder() const { return root_ / "System"; }
    std::filesystem::path ResourceFolder() const { return root_ / "Resource"; }
    // The sources of the sample game in the repository (sample/).
    static std::filesystem::path SourceFolder();

    // Writes a file, creating its folders; replaces an existing one.
    void WriteFile(const std::filesystem::path& path, const std::string& bytes) const;

private:
    std::filesystem::path root_;
};

struct Step {
    int order;
    std::string name;
    std::function<void(Game&)> run;
};

std::vector<Step>& MutableSteps();
// The registered steps in their order.
const std::vector<Step>& Steps();

struct StepRegistration {
    StepRegistration(int order, const char* name, std::function<void(Game&)> run);
};

}  // namespace Sample

#define SAMPLE_STEP_CONCAT2(a, b) a##b
#define SAMPLE_STEP_CONCAT(a, b) SAMPLE_STEP_CONCAT2(a, b)
#define SAMPLE_STEP(order, name)                                                      \
    static void SAMPLE_STEP_CONCAT(SampleStep_, __LINE__)(Sample::Game&);             \
    static Sample::StepRegistration SAMPLE_STEP_CONCAT(sampleStepRegistration_, __LINE__)( \
        order, name, &SAMPLE_STEP_CONCAT(SampleStep_, __LINE__));                     \
    static void SAMPLE_STEP_CONCAT(SampleStep_, __LINE__)(Sample::Game & game)
