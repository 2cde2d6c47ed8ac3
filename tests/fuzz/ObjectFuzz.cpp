// ".qvobj" object files of every registered type: loaded, initialised, updated and drawn.

#include <memory>

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "objects/Object.h"
#include "objects/ObjectLoader.h"

ZANDREL_FUZZ_TARGET(Object)
{
    Fuzz::UseEnvironment();
    const std::string path = Fuzz::WriteResource("Object/UI/fuzz.qvobj", data, size);
    Objects::ObjectLoader loader;
    std::unique_ptr<Objects::Object> object(loader.Load(path));
    if (!object) return;
    object->Update();
    object->Draw();
}
