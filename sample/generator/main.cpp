// Writes the sample game into the folder given as the only argument.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "Generator.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        Sample::Game game{std::filesystem::path(argv[1])};
        game.Prepare();
        for (const Sample::Step& step : Sample::Steps()) {
            step.run(game);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
