// ".qvobj" object files of every registered type: loaded, initialised, placed on a layer,
// updated, drawn and clicked as the object manager hands a press to a control, then dragged
// across the screen and released.

#include <memory>

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "input/Listeners.h"
#include "objects/Object.h"
#include "objects/ObjectLoader.h"
#include "objects/ObjectManager.h"

ZANDREL_FUZZ_TARGET(Object)
{
    Fuzz::UseEnvironment();
    const std::string path = Fuzz::WriteResource("Object/UI/fuzz.qvobj", data, size);
    Objects::ObjectLoader loader;
    std::unique_ptr<Objects::Object> loaded(loader.Load(path));
    if (!loaded) return;
    // Where a layout would stand it, away from the origin, so that its sizes add to a position.
    loaded->x = 100.0f;
    loaded->y = 100.0f;
    Objects::ObjectManager stage;
    Objects::Object* object = loaded.release();
    stage.AddObject(object, 20);
    stage.Update();
    stage.Draw();
    Input::Point press{101, 101};
    stage.OnLeftButtonDown(press);
    if (Input::IMouseListener* control = object->PressListener()) {
        for (Input::Point point : {Input::Point{1023, 575}, Input::Point{0, 0}}) control->OnMouseMove(point);
        control->OnLeftButtonUp(press);
    }
    stage.Update();
}
