#pragma once

// Where a new game begins: the player types the heroine's given name into a one-line entry (with
// input-method composition) and the entry button starts the first script with it.

#include "controls/TextEdit.h"
#include "scenes/Scene.h"

namespace Scenes {

class NameEntryScene : public Scene {
public:
    // Besides the markup the entry already keeps out: a name must not break a tag attribute or
    // cut the name plate, which ends at "%".
    static constexpr const char* RefusedCharacters = "\"%";

    NameEntryScene() { nameEdit.refusedCharacters = RefusedCharacters; }

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void OnLeftButtonDown(Input::Point& point) override;

    void OnOk(Controls::Control* sender);
    void OnReset(Controls::Control* sender);
    void OnEntry(Controls::Control* sender);

    Controls::TextEdit nameEdit;

private:
    // Tells the input method where the entry field stands on the window.
    void PlaceCandidateList();
};

}  // namespace Scenes
