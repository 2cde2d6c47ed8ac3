#pragma once

// The save thumbnails: a picture of the screen taken when the save screen opens, scaled to the
// configured thumbnail size and kept in the per-user folder, and one copy of it per saved slot.
// The save manager's thumbnail operations are these.

#include <string>

namespace Drawing::SaveThumbnail {

// Per-user folder + "thumbnail.qve".
std::string GetThumbnailPath();
// Temporary folder + "thumbnail.qve.tmp": the full-size capture, deleted once it was used.
std::string GetThumbnailTempPath();
// Per-user folder + the slot id as at least two lower-case hex digits + ".qvei".
std::string GetSlotThumbnailPath(int slot);

// Captures the screen render target and stores it, scaled, as the current thumbnail. On any
// failure the current thumbnail stays as it was.
void CaptureThumbnail();
// Copies the current thumbnail over the slot's; without a current thumbnail the slot has none.
void CopyThumbnailToSlot(int slot);

}  // namespace Drawing::SaveThumbnail
