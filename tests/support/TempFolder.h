/*
 * Creates a uniquely named folder under the system temporary folder on construction and deletes it
 * with its contents on destruction. Write and Read move whole files in and out by a path relative
 * to it. Windows gives the folder's path with backslashes.
 */
#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace TestSupport {

class TempFolder {
public:
    TempFolder()
    {
        // The counter is shared by every instance in the process, so two folders made within the
        // same clock tick still get different names.
        static std::atomic<int> counter{0};
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("zandrel_test_" + std::to_string(stamp) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    // The folder as the engine writes names: backslashes, one at the end.
    std::string Windows() const
    {
        std::string text = path_.string();
        for (char& c : text) {
            if (c == '/') c = '\\';
        }
        return text + "\\";
    }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        // u8path takes the relative name as UTF-8 rather than in the native narrow encoding, so
        // non-ASCII names reach the intended file.
        std::filesystem::path file = path_ / std::filesystem::u8path(relative);
        // Missing sub-folders are created first, and trunc replaces any existing file of that
        // name.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(path_ / std::filesystem::u8path(relative), std::ios::binary);
        // A missing file gives an empty string, because the stream fails on open and the iterator
        // range is then empty.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};

}  // namespace TestSupport
