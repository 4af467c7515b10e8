// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listings and file status queries on POSIX.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FolderEntry {
    std::string_view name;
    bool isFolder = false;  // a folder, or a symbolic link to one
    bool isLink = false;    // a symbolic link (never descended into)
};

class FolderListing;

// The entries of `folder` (which ends with "/"), without "." and "..", sorted
// by name with ASCII letters upper-cased, then byte for byte, so that a
// folder's files always come in the same visible order. The listing is read
// whole and closed before it is returned; nullopt when it cannot be opened or
// read to its end (a listing cut short would pass off the files it missed as
// files that are not there), with errno saying why.
std::optional<FolderListing> ListFolder(const std::string& folder);

// A folder's entries, their names kept in one buffer: a folder of a million
// files costs some 30 MB to list, not 100.
class FolderListing {
public:
    std::size_t size() const { return entries_.size(); }
    FolderEntry operator[](std::size_t i) const {
        const Entry& entry = entries_[i];
        return {std::string_view(names_).substr(entry.offset, entry.length), entry.isFolder != 0,
                entry.isLink != 0};
    }

private:
    friend std::optional<FolderListing> ListFolder(const std::string& folder);
    struct Entry {
        std::uint64_t offset : 40;
        std::uint64_t length : 22;
        std::uint64_t isFolder : 1;
        std::uint64_t isLink : 1;
    };
    std::string names_;
    std::vector<Entry> entries_;
};

// Whether `path` names a regular file (following symbolic links).
bool IsRegularFile(const std::string& path);

// Whether anything exists at `path` (access with F_OK).
bool PathExists(const std::string& path);

// Where the folder keywords of a walk lead: the system's program folders.
inline std::string WindowsDirectory() { return "/usr"; }
inline std::string SystemDirectory() { return "/usr/lib"; }
