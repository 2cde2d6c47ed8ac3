// ".qvlay" layouts: read into a layout object, whose children are then initialised and drawn.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "objects/LayoutObject.h"

ZANDREL_FUZZ_TARGET(Layout)
{
    Fuzz::UseEnvironment();
    const std::string path = Fuzz::WriteResource("Layout/fuzz.qvlay", data, size);
    Objects::LayoutObject layout;
    layout.LoadPath(path);
    layout.Update();
    layout.Draw();
}
