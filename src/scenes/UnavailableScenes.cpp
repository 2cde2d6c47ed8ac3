// The screens this program does not have yet. Their names are registered all the same, so that
// asking for one logs a line instead of silently doing nothing. A screen that is built registers
// itself in its own file, and its name leaves this list in the same change.

#include "scenes/SceneRegistry.h"

namespace Scenes {
namespace {

struct UnavailableRegistrations {
    UnavailableRegistrations()
    {
        for (const char* name : {"SpecialGroomingScene"})
            RegisterScene(name, UnavailableScene(name));
    }
};
const UnavailableRegistrations unavailable;

}  // namespace
}  // namespace Scenes
