// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/ascii.h"

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Whether the entry is a folder and whether it is a symbolic link.
std::pair<bool, bool> KindOf(const std::string& folder, const dirent& item) {
    // The type the listing already knows saves a status query per file.
    if (item.d_type == DT_REG || item.d_type == DT_DIR) return {item.d_type == DT_DIR, false};
    const std::string path = folder + item.d_name;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        return {stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode), true};
    return {S_ISDIR(status.st_mode), false};
}

// An entry as read, and its sort key (its name with ASCII letters
// upper-cased) as a place in one buffer of all keys.
struct Listed {
    std::uint32_t offset;  // of the name, and of its key
    std::uint32_t length;
    bool isFolder;
    bool isLink;
};

}  // namespace

std::optional<FolderListing> ListFolder(const std::string& folder) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    std::string names;
    std::vector<Listed> listed;
    for (;;) {
        errno = 0;  // readdir sets it only when it fails
        const dirent* item = readdir(dir.get());
        if (item == nullptr) break;
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        const auto [isFolder, isLink] = KindOf(folder, *item);
        listed.push_back({static_cast<std::uint32_t>(names.size()),
                          static_cast<std::uint32_t>(name.size()), isFolder, isLink});
        names += name;
    }
    if (errno != 0) return std::nullopt;
    // Each name's key is made once, into one buffer; the sort moves small
    // records and compares keys with memcmp.
    std::string keys(names.size(), '\0');
    std::transform(names.begin(), names.end(), keys.begin(), AsciiUpper);
    const char* key = keys.data();
    const char* name = names.data();
    std::sort(listed.begin(), listed.end(), [&](const Listed& a, const Listed& b) {
        const std::size_t common = std::min(a.length, b.length);
        const int byKey = std::memcmp(key + a.offset, key + b.offset, common);
        if (byKey != 0) return byKey < 0;
        if (a.length != b.length) return a.length < b.length;
        return std::memcmp(name + a.offset, name + b.offset, common) < 0;
    });
    keys = std::string();
    FolderListing listing;
    listing.entries_.reserve(listed.size());
    for (const Listed& entry : listed)
        listing.entries_.push_back({entry.offset, entry.length, entry.isFolder, entry.isLink});
    listing.names_ = std::move(names);
    return listing;
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool PathExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
