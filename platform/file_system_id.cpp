// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system_id.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace {

using Mount = FolderPlaces::Mount;

// A field of mountinfo with its octal escapes (\040 for a space) undone.
std::string Unescaped(const std::string& field) {
    // Copies the field byte by byte, turning a backslash and three octal digits into the one byte
    // they give: "a\040b" becomes "a b".
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            char* end = nullptr;
            const long value = std::strtol(digits.c_str(), &end, 8);
            // strtol must stop exactly three digits on, so a backslash followed by anything but
            // three octal digits, such as "\09x", is copied as it stands.
            if (end == digits.c_str() + 3) {
                text += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Reads the mount table once, one Mount per line that has a device number, root, mount point and
// source; an unreadable file gives an empty list.
std::vector<Mount> Mounts() {
    std::vector<Mount> mounts;
    std::ifstream file("/proc/self/mountinfo");
    for (std::string line; std::getline(file, line);) {
        std::vector<std::string> fields;
        // Splits on single spaces with start allowed to reach the line's end, so empty fields keep
        // their places.
        for (std::size_t start = 0; start <= line.size();) {
            std::size_t end = line.find(' ', start);
            if (end == std::string::npos) end = line.size();
            fields.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        // id parent major:minor root mount-point options [optional...] - type source ...
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        // The source sits two fields after the dash and the type one after, so a line without
        // them, or without the five fixed fields read here, is skipped.
        if (fields.size() < 5 || dash + 2 >= fields.size()) continue;
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(fields[2].c_str(), "%u:%u", &major, &minor) != 2) continue;
        mounts.push_back({makedev(major, minor), WithSlash(Unescaped(fields[3])),
                          WithSlash(Unescaped(fields[4])), Unescaped(fields[dash + 2])});
    }
    return mounts;
}

// The file system's own identity where it keeps one in f_fsid; file systems
// that only put their device number there are left to the other means.
std::string FsidOf(const struct statfs& info, dev_t device) {
    unsigned words[2];
    static_assert(sizeof words == sizeof info.f_fsid);
    std::memcpy(words, &info.f_fsid, sizeof words);
    // Both words zero: nothing to report, so the caller tries the UUID or the device number.
    if (words[0] == 0 && words[1] == 0) return {};
    // The device number packed with the minor's low byte at the bottom, the major above it and the
    // rest of the minor 12 bits higher: major 8, minor 1 gives 0x801. An fsid that is just this,
    // with a zero second word, says no more than the device number and is dropped.
    const auto encoded =
        static_cast<unsigned>((minor(device) & 0xff) | (major(device) << 8) |
                              ((minor(device) & ~0xffu) << 12));
    if (words[1] == 0 && words[0] == encoded) return {};
    char text[32];
    std::snprintf(text, sizeof text, "fsid:%08x:%08x", words[0], words[1]);
    return text;
}

// The UUID of the block device `source`, from udev's links or libblkid.
std::string UuidOf(const std::string& source) {
    // Only sources under /dev/ that are block devices are tried; anything else has no UUID here.
    if (source.rfind("/dev/", 0) != 0) return {};
    struct stat device {};
    if (stat(source.c_str(), &device) != 0 || !S_ISBLK(device.st_mode)) return {};
    // Each link in udev's by-uuid folder is named by a UUID; stat follows it, and the first whose
    // device number matches the source's gives the name.
    if (DIR* links = opendir("/dev/disk/by-uuid")) {
        std::string found;
        while (const dirent* entry = readdir(links)) {
            struct stat linked {};
            const std::string path = std::string("/dev/disk/by-uuid/") + entry->d_name;
            if (entry->d_name[0] != '.' && stat(path.c_str(), &linked) == 0 &&
                S_ISBLK(linked.st_mode) && linked.st_rdev == device.st_rdev) {
                found = entry->d_name;
                break;
            }
        }
        closedir(links);
        if (!found.empty()) return found;
    }
    // libblkid keeps a cache of what it learnt; it reads the device itself
    // only where it may.
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    char* uuid = blkid_get_tag_value(nullptr, "UUID", source.c_str());
    if (uuid == nullptr) return {};
    std::string text = uuid;
    std::free(uuid);
    return text;
}

bool InodesMadeUp(const struct statfs& info) {
    constexpr long kMsdos = 0x4d44;
    constexpr long kExfat = 0x2011BAB0;
    constexpr long kFuse = 0x65735546;
    constexpr long kNtfs = 0x5346544e;
    constexpr long kNtfs3 = 0x7366746e;
    const long type = static_cast<long>(info.f_type);
    return type == kMsdos || type == kExfat || type == kFuse || type == kNtfs || type == kNtfs3;
}

// The mount that shows `path`: the longest mount point above it with the
// folder's device.
const Mount* MountOf(const std::vector<Mount>& mounts, const std::string& path, dev_t device) {
    // Mount points end with "/", so "/media/usb/" is not a prefix of "/media/usb2/x/"; with ">=" a
    // later entry at the same point, which hides an earlier one, wins.
    const Mount* best = nullptr;
    for (const Mount& mount : mounts) {
        if (mount.device != device || path.rfind(mount.mountPoint, 0) != 0) continue;
        if (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size()) best = &mount;
    }
    return best;
}

std::string DeviceId(dev_t device) {
    return "dev:" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

}  // namespace

FolderPlaces::FolderPlaces() : mounts_(Mounts()) {}

// The identity of the file system mounted as `mount`, worked out as Identify
// does.
const std::string& FolderPlaces::FileSystemOf(const Mount& mount) {
    // Worked out once per device and kept; later calls return the stored text. Tried in order: the
    // fsid, then "uuid:" with the source's UUID, then the device number.
    auto [found, added] = fileSystems_.try_emplace(mount.device);
    if (!added) return found->second;
    // A mount point hidden by a later mount shows that one's file system.
    struct statfs info {};
    struct stat status {};
    if (stat(mount.mountPoint.c_str(), &status) == 0 && status.st_dev == mount.device &&
        statfs(mount.mountPoint.c_str(), &info) == 0)
        found->second = FsidOf(info, mount.device);
    if (found->second.empty()) {
        if (std::string uuid = UuidOf(mount.source); !uuid.empty()) found->second = "uuid:" + uuid;
    }
    if (found->second.empty()) found->second = DeviceId(mount.device);
    return found->second;
}

int FolderPlaces::Identify(int fd, const std::string& path, FolderPlace& place) {
    place = {};
    struct statfs info {};
    struct stat status {};
    if (fstatfs(fd, &info) != 0 || fstat(fd, &status) != 0) return errno;
    place.stableInodes = !InodesMadeUp(info);
    const std::string folder = WithSlash(path);
    const Mount* mount = MountOf(mounts_, folder, status.st_dev);
    // With no matching mount, the path stands as the file system path and no UUID is looked for.
    if (mount == nullptr) {
        place.pathInFileSystem = folder;
        place.fileSystem = FsidOf(info, status.st_dev);
        if (place.fileSystem.empty()) place.fileSystem = DeviceId(status.st_dev);
        return 0;
    }
    // Swaps the mount point for the mount's root: root "/home/" mounted at "/mnt/h/" turns
    // "/mnt/h/docs/" into "/home/docs/".
    place.pathInFileSystem = mount->root + folder.substr(mount->mountPoint.size());
    place.fileSystem = FileSystemOf(*mount);
    return 0;
}

// Every mount whose root starts the stored path and whose file system matches gives one path, so a
// bind mount adds another: "/home/docs/" under root "/" mounted at "/media/x/" gives
// "/media/x/home/docs/".
std::vector<std::string> FolderPlaces::PathsNow(const FolderPlace& place) {
    std::vector<std::string> paths;
    for (const Mount& mount : mounts_) {
        if (place.pathInFileSystem.rfind(mount.root, 0) != 0) continue;
        if (FileSystemOf(mount) != place.fileSystem) continue;
        paths.push_back(mount.mountPoint + place.pathInFileSystem.substr(mount.root.size()));
    }
    return paths;
}

std::uint64_t NameLimitAt(int fd) {
    errno = 0;
    const long limit = fpathconf(fd, _PC_NAME_MAX);
    // No limit or an error gives -1, and 0 is refused too; both are read as 255.
    return limit > 0 ? static_cast<std::uint64_t>(limit) : 255;
}
