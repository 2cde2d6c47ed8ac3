/*
 * Holds one replaceable callback and runs it, if one is set, whenever the snapshots are reported
 * dropped.
 */
#include "io/BacklogSnapshots.h"

namespace IO {
namespace {

std::function<void()>& Listener()
{
    static std::function<void()> listener;
    return listener;
}

}  // namespace

void BacklogSnapshotsDropped()
{
    if (Listener()) Listener()();
}

void SetBacklogSnapshotsDroppedListener(std::function<void()> listener) { Listener() = std::move(listener); }

}  // namespace IO
