/*
 * Reads a layout file into owned child objects and runs them as one unit. LayoutLoader::Load walks
 * the item records: a position, a type string, then fields for that type. A board keeps its name,
 * image and source rectangle, while an accessory, button or scrollbar loads its own object file
 * from the Object folder. LayoutObject loads the children, lets an optional callback adjust them
 * and then initialises them. It updates and draws them in list order under its own transform and
 * alpha, and forwards input to each child that implements a listener interface: left-button-down
 * in list order, every other event from last to first.
 */
#include "objects/LayoutObject.h"

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "io/FileLoader.h"
#include "objects/ObjectLoader.h"

namespace Objects {

namespace {

std::string Folder(int kind)
{
    // Without a file manager the folder is empty, so the paths built from it become relative.
    auto* files = IO::FileManager::GetInstance();
    return files != nullptr ? files->GetPath(kind) : std::string();
}

Object* LoadObjectFile(const std::string& path, std::string* type = nullptr)
{
    ObjectLoader loader;
    Object* object = loader.Load(path);
    // The type is read from the loader after Load, so it describes the file that was just read.
    if (type != nullptr) *type = loader.Type();
    return object;
}

// A button item: "file#name". `path` receives the object file's path; empty when the item
// names no file at all.
Object* LoadButtonItem(const std::string& text, std::string& path)
{
    // For example, "ok.obj#confirm" gives the file "ok.obj" and the name "confirm"; repeated '#'
    // characters before the name are skipped.
    const std::size_t hash = text.find('#');
    const std::string file = hash == std::string::npos ? text : text.substr(0, hash);
    std::string buttonName;
    if (hash != std::string::npos) {
        const std::size_t start = text.find_first_not_of('#', hash);
        if (start != std::string::npos) buttonName = text.substr(start);
    }
    // An empty file name never names an object file.
    if (file.empty()) return nullptr;
    std::string type;
    path = Folder(IO::FileManager::Object) + "UI\\" + file;
    Object* object = LoadObjectFile(path, &type);
    // The name after '#' names a button only.
    if (object != nullptr && type == "button" && !buttonName.empty()) object->name = buttonName;
    return object;
}

}  // namespace

bool LayoutLoader::Load(const std::string& path, ChildList& children)
{
    IO::FileLoader reader;
    if (!reader.Open(path)) return false;
    // A count of zero or less gives an empty layout that still counts as loaded.
    int count = 0;
    if (!reader.ReadInt(count)) return false;
    // One type string serves every item: a type of length 0 keeps the previous item's type.
    std::string type;
    for (int i = 0; i < count; ++i) {
        // The first field of each record is read to keep the records aligned; its value is not
        // used.
        int reserved = 0;
        int ix = 0;
        int iy = 0;
        if (!reader.ReadInt(reserved) || !reader.ReadInt(ix) || !reader.ReadInt(iy) || !reader.ReadString(type)) {
            return false;
        }
        // A type other than the four known ones leaves `object` null, which fails the load below.
        std::unique_ptr<Object> object;
        if (type == "board") {
            auto board = std::make_unique<BoardObject>();
            std::string image;
            if (!reader.ReadString(board->name) || !reader.ReadString(image) || !ReadBoard(reader, board->source)) {
                return false;
            }
            // The image is named relative to the UI folder.
            board->imageFile = "UI\\" + image;
            object = std::move(board);
        } else if (type == "accessory" || type == "button" || type == "scrollbar") {
            std::string text;
            if (!reader.ReadString(text)) return false;
            std::string objectPath;
            if (type == "accessory") {
                objectPath = Folder(IO::FileManager::Object) + "Accessory\\" + text;
                object.reset(LoadObjectFile(objectPath));
            } else if (type == "button") {
                object.reset(LoadButtonItem(text, objectPath));
            } else {
                objectPath = Folder(IO::FileManager::Object) + "UI\\" + text;
                object.reset(LoadObjectFile(objectPath));
            }
            // objectPath is empty only for a button item with no file name; that item then fails
            // the whole load below.
            if (!object && !objectPath.empty()) {
                // One object file that cannot be read costs the layout that object only: the
                // rest of the screen still shows and works.
                Debug::DebugManager::Log("layout object initialize error(" + path + "): object file not loaded(" +
                                         objectPath + ")");
                continue;
            }
        }
        if (!object) return false;
        // The layout's position is set after loading, so it replaces whatever position the object
        // file gave.
        object->x = static_cast<float>(ix);
        object->y = static_cast<float>(iy);
        children.push_back(std::move(object));
    }
    return true;
}

void LayoutObject::Load(const std::string& layoutName, const std::function<void(LayoutObject&)>& beforeInitialize)
{
    if (layoutName.empty()) return;
    LoadPath(Folder(IO::FileManager::Layout) + layoutName + ".qvlay", beforeInitialize);
}

void LayoutObject::LoadPath(const std::string& path, const std::function<void(LayoutObject&)>& beforeInitialize)
{
    LayoutLoader loader;
    // On failure the children read so far stay in the list, but the callback is not run and no
    // child is initialised.
    if (!loader.Load(path, children)) {
        Debug::DebugManager::Log("layout object initialize error(" + path + ")");
        return;
    }
    if (beforeInitialize) beforeInitialize(*this);
    for (auto& child : children) child->Initialize();
}

Object* LayoutObject::FindChild(std::string_view childName) const
{
    for (const auto& child : children) {
        if (child->name == childName) return child.get();
    }
    return nullptr;
}

Object* LayoutObject::FindChildContaining(std::string_view text) const
{
    for (const auto& child : children) {
        if (child->name.find(text) != std::string::npos) return child.get();
    }
    return nullptr;
}

void LayoutObject::AddChild(const std::string& childName, Object* object, std::string_view afterName)
{
    if (object == nullptr) return;
    object->name = childName;
    std::unique_ptr<Object> owned(object);
    if (!afterName.empty()) {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if ((*it)->name == afterName) {
                children.insert(it + 1, std::move(owned));
                return;
            }
        }
    }
    children.push_back(std::move(owned));
}

void LayoutObject::ResetAccessoryAnimations()
{
    for (auto& child : children) child->RestartAnimations();
}

void LayoutObject::Finalize()
{
    // Swapping empties the member list before any child is finalised, so the second Finalize run
    // by the destructor finds nothing to do.
    ChildList list;
    list.swap(children);
    for (auto& child : list) {
        child->Finalize();
        child.reset();
    }
}

void LayoutObject::Update()
{
    // The size is re-read on each pass, so a child appended during an update is also updated in
    // the same frame.
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->Update();
}

void LayoutObject::DrawWithParent(const Transform* parent)
{
    const Transform world = WorldTransform(*this, parent);
    for (std::size_t i = 0; i < children.size(); ++i) {
        Object& child = *children[i];
        // The child's own alpha is overwritten: a hidden child draws at 0, and a visible one takes
        // the layout's alpha.
        child.alpha = child.visible != 0 ? alpha : 0;
        child.DrawWithParent(&world);
    }
}

namespace {

template <class Listener, class Call>
void Forward(ChildList& children, bool reverse, Call call)
{
    // n fixes how many children are visited, and the size check stops the walk if the list
    // shrinks. The reverse index is taken from the current size, so children appended during the
    // walk are never reached.
    const std::size_t n = children.size();
    for (std::size_t k = 0; k < n && k < children.size(); ++k) {
        const std::size_t i = reverse ? children.size() - 1 - k : k;
        if (auto* listener = dynamic_cast<Listener*>(children[i].get())) call(*listener);
    }
}

}  // namespace

void LayoutObject::OnLeftButtonDown(Input::Point& point)
{
    // Only left-button-down goes to children in list order; every other event starts with the last
    // child, which is the last one drawn.
    Forward<Input::IMouseListener>(children, false, [&](auto& l) { l.OnLeftButtonDown(point); });
}
void LayoutObject::OnLeftButtonUp(Input::Point& point)
{
    Forward<Input::IMouseListener>(children, true, [&](auto& l) { l.OnLeftButtonUp(point); });
}
void LayoutObject::OnRightButtonDown(Input::Point& point)
{
    Forward<Input::IMouseListener>(children, true, [&](auto& l) { l.OnRightButtonDown(point); });
}
void LayoutObject::OnRightButtonUp(Input::Point& point)
{
    Forward<Input::IMouseListener>(children, true, [&](auto& l) { l.OnRightButtonUp(point); });
}
void LayoutObject::OnWheel(std::int32_t delta)
{
    Forward<Input::IMouseListener>(children, true, [&](auto& l) { l.OnWheel(delta); });
}
void LayoutObject::OnMouseMove(Input::Point& point)
{
    Forward<Input::IMouseListener>(children, true, [&](auto& l) { l.OnMouseMove(point); });
}
void LayoutObject::OnKeyDown(int key)
{
    Forward<Input::IKeyboardListener>(children, true, [&](auto& l) { l.OnKeyDown(key); });
}
void LayoutObject::OnKeyUp(int key)
{
    Forward<Input::IKeyboardListener>(children, true, [&](auto& l) { l.OnKeyUp(key); });
}

}  // namespace Objects
