// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

TempFolder::TempFolder(const std::string& base) {
    // An empty `base` means the system's temporary folder.
    const std::filesystem::path parent = base.empty() ? std::filesystem::temp_directory_path()
                                                      : std::filesystem::path(base);
    std::string pattern = (parent / "quorvel-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX in the buffer with a unique name and creates the folder; failure
    // throws instead of leaving path_ empty.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // stays behind.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = path_ / relative;
    // Missing parent folders are created first; binary mode writes `content` byte for byte, and
    // the returned path has no trailing slash.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

std::string TempFolder::Folder(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
    // create_directories also succeeds when the folder already exists; the trailing "/" lets
    // callers append names directly.
    return (path_ / relative).string() + "/";
}

void TempFolder::Link(const std::string& target, const std::string& relative) const {
    // The target is stored as given, so a relative target resolves from the link's folder; the
    // link's parent folder must already exist.
    std::filesystem::create_symlink(target, path_ / relative);
}
