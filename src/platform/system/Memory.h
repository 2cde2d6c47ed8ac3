#pragma once

namespace Platform {

// Gives the free pages inside the heap back to the system. Costs a walk over the heap: for
// moments when nothing changes, such as a page that has settled, never every frame.
void ReturnFreeMemory();

}  // namespace Platform
