#pragma once

// The backlog's records and its jump-back snapshots go together: record i belongs to snapshot
// slot 500 + i. Whoever drops the snapshots (and starts their ids again at 500) reports it
// here, and the backlog drops its records with them, so that no record points at another play's
// snapshot. Window thread.

#include <functional>

namespace IO {

void BacklogSnapshotsDropped();
// The backlog installs what happens then; an empty function removes it.
void SetBacklogSnapshotsDroppedListener(std::function<void()> listener);

}  // namespace IO
