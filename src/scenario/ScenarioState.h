#pragma once

// The ids of the conductor's states: what a command's Execute and a state's update return to say
// which state is current next.

namespace Scenario {

enum ScenarioStateId : int {
    StateNone = 0,        // the story has ended; nothing runs until the next Start or JumpTo
    StatePlaying = 1,     // run the next element
    StateKeyWait = 2,     // wait for a click or Enter (optionally timed out)
    StateTimeWait = 3,    // wait a number of milliseconds
    StateSelect = 4,      // show the collected choices and wait for one
    StateTextWait = 5,    // end of a page: wait for the reader
    StateTextBoxWait = 6, // wait while the message window opens or closes
    StateEffectWait = 7,  // wait while a screen transition runs
    StateSceneWait = 8,   // another screen takes over; go on when it returns
    StateSkinship = 9,    // the story's touch mini-game
};

inline constexpr int StateCount = 9;

}  // namespace Scenario
