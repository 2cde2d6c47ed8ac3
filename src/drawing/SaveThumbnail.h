#pragma once

// The save thumbnails: a picture of the screen taken when the save screen opens, scaled to the
// configured thumbnail size and kept in the per-user folder, and one copy of it per saved slot.
// The save manager's thumbnail operations are these.

#include <string>

namespace Drawing::SaveThumbnail {

// Per-user folder + "thumbnail.qve".
std::string GetThumbnailPath();
// Per-user folder + the slot id as at least two lower-case hex digits + ".qvei".
std::string GetSlotThumbnailPath(int slot);

// Captures the screen render target and stores it, scaled, as the current thumbnail; the
// full-size capture never touches the disk. On any failure (also a thumbnail size beyond a
// texture's) the current thumbnail stays as it was.
void CaptureThumbnail();
// Copies the current thumbnail over the slot's; without a current thumbnail the slot has none.
void CopyThumbnailToSlot(int slot);

}  // namespace Drawing::SaveThumbnail
