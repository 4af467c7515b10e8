// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/add_files.h"

#include <stdexcept>
#include <vector>

#include "files/directory_walker.h"
#include "platform/folder_listing.h"
#include "platform/wait_cursor.h"

namespace {

// Lists the files the walk finds in `mode`, in its order, as they are found;
// returns how many it found (some may have been listed already). A folder
// that cannot be walked (it may vanish after it was checked) finds none.
std::size_t ListFilesOfFolder(CListCtrl& list, const std::string& folder, WalkMode mode,
                              std::vector<UnreadableFolder>* unreadable) {
    std::size_t found = 0;
    try {
        CDirectoryWalker walker(
            [&](const std::string& path) {
                ++found;
                InsertFile(list, path);
            },
            folder, "-all", "-all");
        walker.SetListedHandler([&](std::size_t entries) {
            list.Reserve(list.GetItemCount() + static_cast<int>(entries));
        });
        if (unreadable != nullptr) {
            walker.SetUnreadableHandler([unreadable](const std::string& path, int error) {
                unreadable->push_back({path, error});
            });
        }
        walker.Walk(mode);
    } catch (const std::invalid_argument&) {
    }
    return found;
}

bool AddFiles(ListHost& files, const std::string& path, WalkMode mode,
              std::vector<UnreadableFolder>* unreadable = nullptr) {
    std::string folder = path;
    if (!FolderExists(folder)) return false;
    const CWaitCursor wait;
    std::size_t found = 0;
    {
        const CListCtrl::Batch batch(files.list);
        found = ListFilesOfFolder(files.list, path, mode, unreadable);
    }
    if (found == 0) return false;
    if (files.refreshList) files.refreshList();
    return true;
}

}  // namespace

std::string WithTrailingSeparator(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool AddFile(ListHost& files, const std::string& path) {
    if (!IsRegularFile(path) || !InsertFile(files.list, path)) return false;
    if (files.refreshList) files.refreshList();
    return true;
}

bool AddFolder(ListHost& files, const std::string& path) {
    return AddFiles(files, path, FilesHere);
}

bool AddFolderTree(ListHost& files, const std::string& path,
                   std::vector<UnreadableFolder>* unreadable) {
    return AddFiles(files, path, FilesRecursive, unreadable);
}
