#pragma once

// The base of every UI control: a display object that listens to the mouse and the keyboard
// (through its owner) and raises numbered events to handlers its owner binds to it.

#include <map>
#include <memory>

#include "input/Listeners.h"
#include "objects/Object.h"
#include "utility/Delegate.h"

namespace Controls {

// The event ids a control raises; handlers of one id run in the order they were bound.
enum ControlEvent {
    EventClick = 1,
    EventPointerEntered = 2,
    EventPointerLeft = 3,
    EventPressedWithEffect = 5,
    EventValueChanged = 6,
};

class Control : public Objects::Object, public Input::IMouseListener, public Input::IKeyboardListener {
public:
    using Handler = Utility::DelegateBase<Control>;

    Control() = default;
    ~Control() override;

    // The rectangle (x + offsetX, y + offsetY, width, height), each corner sum truncated; left
    // and top edges inside, right and bottom outside.
    virtual bool HitTest(const Input::Point& point);
    // The control owns the handler from now on.
    virtual void AddEventHandler(int eventId, Handler* handler);
    // Calls every handler of the id in binding order, this control as sender.
    void FireEvent(int eventId);

    void OnMouseMove(Input::Point& point) override { hover = HitTest(point) ? 1 : 0; }
    Input::IMouseListener* PressListener() override { return this; }

    int width = 0;
    int height = 0;
    int hover = 0;
    std::multimap<int, Handler*> handlers;
};

// Binds a member function of `target` to a control's event.
template <class T>
void Bind(Control& control, int eventId, T* target, void (T::*method)(Control*))
{
    control.AddEventHandler(eventId, new Utility::Delegate<T, Control>(target, method));
}

// The cursor kinds a control may ask for while it handles the pointer.
enum CursorKind { CursorArrow = 0, CursorHand = 1, CursorIBeam = 2 };
void SetCursorKind(int kind);
// Asks for the arrow only when no other kind was chosen this frame.
void AskForArrow();

}  // namespace Controls
