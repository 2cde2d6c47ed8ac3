// The sample story's content beside its scripts (sample/content/scenario/start.qv and the
// story_*.qv routes) and its glossary row (content/database/gamedata_story.sql): the voices of
// its spoken lines. Names begin with the character's voice switch: "say" 紗夜, "aka" 灯, and
// "nar" for the narrator, which no switch names ("Other").

#include "Generator.h"
#include "SampleVoices.h"

namespace {

struct Line {
    const char* name;
    double seconds;
};

}  // namespace

SAMPLE_STEP(31, "story voices")
{
    const Line sayo[] = {{"say_0101", 2.2}, {"say_0102", 2.6}, {"say_0201", 1.8},
                         {"say_0202", 2.4}, {"say_0301", 1.9}, {"say_0302", 1.6}};
    const Line akari[] = {{"aka_0101", 2.4}, {"aka_0201", 2.0}, {"aka_0202", 2.6}, {"aka_0301", 1.8}, {"aka_0302", 1.6}};
    const Line narrator[] = {{"nar_0101", 2.2}, {"nar_0301", 1.7}};
    unsigned seed = 300;
    for (const Line& line : sayo) Sample::WriteSpokenLine(game, line.name, line.seconds, 235, ++seed);
    for (const Line& line : akari) Sample::WriteSpokenLine(game, line.name, line.seconds, 200, ++seed);
    for (const Line& line : narrator) Sample::WriteSpokenLine(game, line.name, line.seconds, 125, ++seed);
}
