// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

// Each file is created holding ContentOf(name), so Files() can tell the listed files apart by
// content, and then its path is added to the list.
void RenameFixture::List(const std::string& name) {
    folder.File(name, ContentOf(name));
    InsertFile(list, folder.PathOf(name));
}

void RenameFixture::ListRenames(const std::vector<std::pair<std::string, std::string>>& renames) {
    for (const auto& [oldName, newName] : renames) {
        List(oldName);
        // This relies on List having added its row last, so GetItemCount() - 1 is the row just
        // made for oldName.
        SetNew(list.GetItemCount() - 1, newName);
    }
}

std::map<std::string, std::string> RenameFixture::Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        // Only a real folder becomes "<dir>". A symbolic link, even one to a folder, is read
        // through Content instead.
        files[name] = entry.is_directory() && !entry.is_symlink() ? "<dir>" : Content(name);
    }
    return files;
}

std::string RenameFixture::ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that is absent or cannot be opened reads as "<missing>" rather than throwing, and
    // tests compare against that text.
    if (!file) return "<missing>";
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
