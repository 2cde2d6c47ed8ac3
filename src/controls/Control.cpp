#include "controls/Control.h"


#include "input/MouseDecorater.h"

namespace Controls {

Control::~Control()
{
    for (auto& entry : handlers) delete entry.second;
    handlers.clear();
}

bool Control::HitTest(const Input::Point& point)
{
    const int left = Objects::TruncatedSum(x, offsetX);
    const int top = Objects::TruncatedSum(y, offsetY);
    return Objects::RectContains(left, top, width, height, point.x, point.y);
}

void Control::AddEventHandler(int eventId, Handler* handler)
{
    if (handler == nullptr) return;
    // A multimap inserts after the entries with an equal key.
    handlers.emplace(eventId, handler);
}

void Control::FireEvent(int eventId)
{
    // Handlers added during the walk under the same id run in the same walk: walk by position.
    for (auto it = handlers.lower_bound(eventId); it != handlers.end() && it->first == eventId; ++it) {
        it->second->Invoke(this);
    }
}

void SetCursorKind(int kind)
{
    if (auto* cursor = Input::MouseDecorater::GetInstance()) cursor->SetKind(kind);
}

void AskForArrow()
{
    auto* cursor = Input::MouseDecorater::GetInstance();
    if (cursor != nullptr && cursor->kind == CursorArrow) cursor->SetKind(CursorArrow);
}

}  // namespace Controls
