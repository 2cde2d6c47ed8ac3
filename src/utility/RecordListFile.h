#pragma once

// The start-up registry file: script commands, scenes and effects register (name, factory)
// during static initialisation by appending a record to a file of their kind in the temporary
// folder; their manager reads the file once at start-up, builds its table and deletes the file.
//
// File: a 32-bit little-endian record count, then per record a 32-bit name length, the name's
// bytes (CP932, no terminator) and a 32-bit value. The value is an index into the registering
// process's own factory table (FactoryRegistry below), never an address.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "log/Log.h"

namespace Utility {

class RecordListFile {
public:
    using Record = std::pair<std::string, std::uint32_t>;

    // Appends one record and increments the count (a new, empty file gets a count first).
    static bool Append(const std::string& path, const std::string& name, std::uint32_t value);

    // Appends every record to `records` in file order. A count, length or record that runs past
    // the end of the file stops the read with false; the records before it stay. A name is cut
    // at its first zero byte.
    static bool ReadAll(const std::string& path, std::vector<Record>& records);
};

// One kind's registry: the factories in an in-process table, their names and table indices in
// the registry file. Keep each kind's registry in a function-local static, so registrations from
// any module's static initialisation find it constructed. When the temporary folder cannot be
// written, the registrations are kept in memory instead, so the game still finds its factories.
//
// The file is written only when the manager loads it, at engine start-up: registration runs
// before the program knows whether it is the one copy that may run, and a second copy that ends
// at once would otherwise leave its files behind on every start.
template <class Factory>
class FactoryRegistry {
public:
    // During static initialisation: into the in-process table only.
    void Register(const std::string& name, Factory factory);

    // Creates the kind's file and appends every registration not yet written, in order (Load
    // does it when it has not been done). False when the file could not be written.
    bool WriteFile();

    // Reads and deletes the file; the (name, factory) pairs in registration order. A damaged
    // file and records whose index names no factory of this process are logged and skipped.
    std::vector<std::pair<std::string, Factory>> Load();

    // The kind's last file; empty until one is written.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::vector<Factory> factories_;
    std::vector<std::string> names_;
    std::size_t written_ = 0;  // registrations already handed to a file
    bool unread_ = false;      // the file at path_ has not been read yet
    bool fileFailed_ = false;
};

// Creates the registry file of a kind: a new empty file with the prefix "QVe" in the temporary
// folder. Empty when none can be created.
std::string CreateRegistryFile();
// Removes a registry file.
void RemoveRegistryFile(const std::string& path);

template <class Factory>
void FactoryRegistry<Factory>::Register(const std::string& name, Factory factory)
{
    factories_.push_back(std::move(factory));
    names_.push_back(name);
}

template <class Factory>
bool FactoryRegistry<Factory>::WriteFile()
{
    if (fileFailed_) return false;
    if (written_ == names_.size()) return true;
    path_ = CreateRegistryFile();
    unread_ = true;
    for (std::size_t i = written_; i < names_.size() && !fileFailed_; ++i) {
        if (path_.empty() || !RecordListFile::Append(path_, names_[i], static_cast<std::uint32_t>(i))) fileFailed_ = true;
    }
    written_ = names_.size();
    return !fileFailed_;
}

template <class Factory>
std::vector<std::pair<std::string, Factory>> FactoryRegistry<Factory>::Load()
{
    std::vector<std::pair<std::string, Factory>> table;
    WriteFile();
    if (fileFailed_) {
        Logging::Write("RecordListFile: registry file could not be written; using the registrations in memory.\n");
        if (!path_.empty()) RemoveRegistryFile(path_);
        for (std::size_t i = 0; i < factories_.size(); ++i) table.emplace_back(names_[i], factories_[i]);
        return table;
    }
    if (path_.empty() || !unread_) return table;
    unread_ = false;
    std::vector<RecordListFile::Record> records;
    if (!RecordListFile::ReadAll(path_, records)) {
        Logging::Write("RecordListFile: invalid record.(" + path_ + ")\n");
    }
    RemoveRegistryFile(path_);
    for (auto& [name, index] : records) {
        if (index >= factories_.size()) {
            Logging::Write("RecordListFile: unknown factory.(" + path_ + ": " + name + ")\n");
            continue;
        }
        table.emplace_back(name, factories_[index]);
    }
    return table;
}

}  // namespace Utility
