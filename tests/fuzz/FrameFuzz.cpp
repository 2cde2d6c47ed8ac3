// Stop-motion ".frm" files: loaded as the stage loads them (the board sized from the file) and
// every frame's cell drawn.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "objects/StopMotionAnimation.h"

ZANDREL_FUZZ_TARGET(Frame)
{
    Fuzz::UseEnvironment();
    Fuzz::WriteResource("Texture/Animation/fuzz.frm", data, size);
    Objects::StopMotionAnimation animation;
    if (!animation.Load("fuzz")) return;
    animation.Play(Objects::StopMotionAnimation::Looping);
    for (int frame = 0; frame < animation.frameCount && frame < 4096; ++frame) {
        animation.currentFrame = frame;
        animation.Draw();
    }
    animation.mirror = 1;
    animation.Draw();
}
