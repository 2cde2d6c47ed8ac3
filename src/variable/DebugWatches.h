#pragma once

#include "debug/DebugDlg.h"

namespace Variable {

// What the debug window watches: the system and the play variables, looked up while their
// managers exist (a watch of a manager already gone reads nothing).
Debug::WatchSource SystemVariableWatch();
Debug::WatchSource PlayVariableWatch();

}  // namespace Variable
