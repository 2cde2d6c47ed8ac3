#pragma once

// Layouts: the static picture and the controls of a screen or window, read from a ".qvlay" file
// into an ordered list of children that the layout draws with its own position and
// transparency and to which it forwards every input event.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/Listeners.h"
#include "objects/Object.h"

namespace Objects {

using ChildList = std::vector<std::unique_ptr<Object>>;

class LayoutLoader {
public:
    virtual ~LayoutLoader() = default;
    // Appends the items of the layout file at `path` to `children`; false on the first failure
    // (the children read before it stay). An object file that cannot be loaded is logged by name
    // and left out; the items after it are still read.
    bool Load(const std::string& path, ChildList& children);
};

class LayoutObject : public Object, public Input::IMouseListener, public Input::IKeyboardListener {
public:
    LayoutObject() = default;
    ~LayoutObject() override { Finalize(); }

    // Appends the children of Layout\<name>.qvlay and initialises every child on success.
    // `beforeInitialize`, when given, sees the children read from the file before they are
    // initialised: a screen that shows a child with other pictures gives them here, so the
    // file's own pictures are never read for nothing.
    void Load(const std::string& layoutName, const std::function<void(LayoutObject&)>& beforeInitialize = {});
    // The same from a full path.
    void LoadPath(const std::string& path, const std::function<void(LayoutObject&)>& beforeInitialize = {});

    Object* FindChild(std::string_view childName) const;
    Object* FindChildContaining(std::string_view text) const;
    void AddChild(const std::string& childName, Object* object, std::string_view afterName);
    void ResetAccessoryAnimations();

    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }

    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnRightButtonDown(Input::Point& point) override;
    void OnRightButtonUp(Input::Point& point) override;
    void OnWheel(std::int32_t delta) override;
    void OnMouseMove(Input::Point& point) override;
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;

    ChildList children;
};

}  // namespace Objects
