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

// Nothing of these writes in a run that may write nothing in the per-user folder
// (IO::FileManager::UserDataReadOnly): there is then no current thumbnail, and no slot's picture
// is copied or removed.

// Captures the screen render target and stores it, scaled, as the current thumbnail; the
// full-size capture never touches the disk. On any failure (also a thumbnail size beyond a
// texture's) the current thumbnail stays as it was.
void CaptureThumbnail();
// Copies the current thumbnail over the slot's; without a current thumbnail the slot has none.
// True when the slot's picture is now the current thumbnail.
bool CopyThumbnailToSlot(int slot);
// Removes the slot's picture, when it has one.
void RemoveSlotPicture(int slot);

// Whether the slot picture at `path` may be decoded for a slot: false, with a log line naming
// the file, when its header states a picture larger than the thumbnail a save writes (the
// configured thumbnail size; `shownWidth` x `shownHeight`, the size it is shown at, where none
// is configured). Any other file is left to the picture loader, which reports its own faults.
bool SlotPictureFits(const std::string& path, int shownWidth, int shownHeight);

}  // namespace Drawing::SaveThumbnail
