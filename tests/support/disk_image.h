// SPDX-License-Identifier: GPL-3.0-or-later
// A real file system in an image file on a loop device, mounted where the
// machine allows it (root, the file system's tools, loop devices): ext4
// through the kernel, exFAT through FUSE. It can be unmounted and mounted
// again elsewhere, under another loop device, as a USB drive plugged in again.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_folder.h"

class DiskImage {
public:
    enum class Kind { Ext4, Exfat };

    // The image file lives in `imageFolder` (by default the temporary folder).
    explicit DiskImage(Kind kind, const std::string& imageFolder = {})
        : kind_(kind), scratch_(imageFolder) {
        const char* tools = kind == Kind::Ext4 ? "command -v mkfs.ext4 losetup mount"
                                               : "command -v mkfs.exfat mount.exfat-fuse losetup";
        if (geteuid() != 0 || Run(std::string(tools) + " >/dev/null 2>&1") != 0) return;
        image_ = scratch_.PathOf("disk.img");
        const std::string make = kind == Kind::Ext4 ? "mkfs.ext4 -q -F " : "mkfs.exfat ";
        if (Run("truncate -s 32M " + image_ + " && " + make + image_ + " >/dev/null 2>&1") != 0)
            return;
        Mount("first");
    }
    ~DiskImage() { Detach(); }
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;

    bool Mounted() const { return mounted_; }
    // The mount point, ending with "/".
    const std::string& Path() const { return mountPoint_; }

    // Mounts the image at a new folder named `where`, through a new loop
    // device (the one in use stays attached meanwhile, so the number differs).
    bool Mount(const std::string& where) {
        Unmount();
        const std::string previous = device_;
        if (!Attach()) return false;
        if (!previous.empty()) Run("losetup -d " + previous + " >/dev/null 2>&1");
        mountPoint_ = scratch_.Folder(where);
        const std::string mount = kind_ == Kind::Ext4 ? "mount " : "mount.exfat-fuse ";
        mounted_ = Run(mount + device_ + " " + mountPoint_ + " >/dev/null 2>&1") == 0;
        return mounted_;
    }

    // The device stays attached until the next mount, which then gets
    // another one.
    void Unmount() {
        if (mounted_) Run("umount " + mountPoint_);
        mounted_ = false;
    }

    void Detach() {
        Unmount();
        if (!device_.empty()) Run("losetup -d " + device_ + " >/dev/null 2>&1");
        device_.clear();
    }

private:
    static int Run(const std::string& command) { return std::system(command.c_str()); }

    bool Attach() {
        FILE* pipe = popen(("losetup -f --show " + image_ + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return false;
        char line[256] = {};
        device_.clear();
        if (fgets(line, sizeof line, pipe) != nullptr) device_ = line;
        pclose(pipe);
        while (!device_.empty() && device_.back() == '\n') device_.pop_back();
        return !device_.empty();
    }

    Kind kind_;
    TempFolder scratch_;
    std::string image_;
    std::string device_;
    std::string mountPoint_;
    bool mounted_ = false;
};
