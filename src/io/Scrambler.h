#pragma once

// The byte-complement scrambler of archives, "pf.dat", "sd.dat" and "gd.dat": every byte is
// replaced by its complement. There is no key, and the operation is its own inverse.

#include <cstddef>
#include <string>

namespace IO {

// Complements `length` bytes of `buffer` in place.
void InvertBytes(void* buffer, std::size_t length);

// Complements a whole file in place (Windows-style name). A file that cannot be read is left
// alone; the new contents replace the old in one step, so a failed write keeps the old bytes.
void InvertFile(const std::string& path);

// A plain working copy of a scrambled file, made in the temporary folder under a unique name
// with the prefix "QVe". The copy is removed when this object goes, on every path.
class WorkingCopy {
public:
    WorkingCopy() = default;
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Copies the scrambled file over a new temporary file and complements the copy. False (and
    // no copy left behind) when the source cannot be read or the copy cannot be written.
    bool Create(const std::string& scrambledPath);
    // Windows-style name of the copy; empty when there is none.
    const std::string& Path() const { return path_; }
    // Removes the copy now.
    void Remove();
    // Why the last Create failed: the source's reason, or the temporary folder's; empty after a
    // success.
    const std::string& Failure() const { return failure_; }

private:
    std::string path_;
    std::string failure_;
};

// Creates a new empty temporary file with the prefix "QVe"; its Windows-style name, or empty.
std::string CreateTempFile();
// Why CreateTempFile just failed: the temporary folder and the system's reason.
std::string TempFileFailure();

// Removes a file made by CreateTempFile (Windows-style name) and gives up its hold on it.
bool RemoveTempFile(const std::string& path);

// Removes this user's "QVe" files that a killed earlier run left in the temporary folder
// (working copies, registry files); files that a running copy of the program holds stay. The
// number removed.
int RemoveStaleWorkingCopies();

}  // namespace IO
