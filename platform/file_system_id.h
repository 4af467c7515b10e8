// SPDX-License-Identifier: GPL-3.0-or-later
// Which file system a folder lives on, told so that the folder can be found
// again after the file system was mounted elsewhere (a USB drive plugged in
// again) or came back under another device number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct FolderPlace {
    // "uuid:<uuid>", "fsid:<hex>:<hex>" (an identity the file system keeps,
    // such as ext4's), or "dev:<major>:<minor>" where nothing better is known.
    std::string fileSystem;
    // The folder's path from the file system's own root, "/" at both ends.
    std::string pathInFileSystem;
    // Whether the file system keeps inode numbers across mounts (FAT, exFAT
    // and file systems in user space make them up as files are looked up).
    bool stableInodes = true;
    friend bool operator==(const FolderPlace&, const FolderPlace&) = default;
};

// Tells the places of folders from the mount table as it is when made.
class FolderPlaces {
public:
    FolderPlaces();

    // Identifies the file system of the open folder `fd`, whose canonical
    // path is `path` (ending with "/"). 0 or an errno value.
    int Identify(int fd, const std::string& path, FolderPlace& place);

    // The paths (ending with "/") under which a folder of `place` may be
    // reached now: its path under every mount of its file system that shows it.
    std::vector<std::string> PathsNow(const FolderPlace& place);

    struct Mount {
        dev_t device = 0;
        std::string root;        // of the file system shown there, ending with "/"
        std::string mountPoint;  // ending with "/"
        std::string source;      // the device or other source of the file system
    };

private:
    const std::string& FileSystemOf(const Mount& mount);

    std::vector<Mount> mounts_;
    std::map<dev_t, std::string> fileSystems_;  // by device, as learnt
};

// The longest name a file in the open folder may have, in bytes.
std::uint64_t NameLimitAt(int fd);
