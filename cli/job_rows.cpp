// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/job_rows.h"

#include <cstring>
#include <stdexcept>

#include "engine/path_names.h"
#include "files/directory_walker.h"
#include "platform/folder_listing.h"
#include "platform/reserve.h"

JobRows::JobRows(Planner& planner, Naming naming)
    : planner_(planner), naming_(std::move(naming)), prototype_(naming_.prototype) {}

bool JobRows::AddFile(const std::string& path) {
    if (!IsRegularFile(path)) return false;
    BeginSource();
    const std::size_t cut = path.rfind(kPathSeparator) + 1;  // 0 without a separator
    Add(std::string_view(path).substr(0, cut), std::string_view(path).substr(cut));
    return true;
}

void JobRows::AddFolder(const std::string& folder, bool recursive,
                        std::vector<UnreadableFolder>* unreadable) {
    BeginSource();
    try {
        CDirectoryWalker walker(
            [&](const std::string& path) {
                const std::size_t cut = path.rfind(kPathSeparator) + 1;
                Add(std::string_view(path).substr(0, cut), std::string_view(path).substr(cut));
            },
            folder, "-all", "-all");
        walker.SetListedHandler([&](std::size_t entries) { Reserve(entries); });
        if (unreadable != nullptr) {
            walker.SetUnreadableHandler([unreadable](const std::string& path, int error) {
                unreadable->push_back({path, error});
            });
        }
        walker.Walk(recursive ? FilesRecursive : FilesHere);
    } catch (const std::invalid_argument&) {
        // A folder that vanished after it was checked adds nothing.
    }
}

// Room for the rows a folder may add: a folder of a million files is made
// room for once, instead of by doubling, as its tables are large.
void JobRows::Reserve(std::size_t rows) {
    planner_.Reserve(rows);
    ReserveGrowing(folderOfRow_, folderOfRow_.size() + rows);
    if (sources_ < 2) return;
    paths_.Reserve(folderOfRow_.size() + rows, [&](std::uint32_t held) {
        return folders_.PathHash(folderOfRow_[held], planner_.OldName(held));
    });
}

// One file, or one folder walked, never lists a path twice: the rows are
// indexed by path only once a second source begins.
void JobRows::BeginSource() {
    if (++sources_ != 2) return;
    for (std::uint32_t row = 0; row < folderOfRow_.size(); ++row)
        IndexPath(row, folderOfRow_[row], planner_.OldName(row));
}

// Indexes `row` by its path unless another row has that path; returns the
// row that holds the path.
std::uint32_t JobRows::IndexPath(std::uint32_t row, std::uint32_t folder, std::string_view name) {
    const auto sameFile = [&](std::uint32_t held) {
        const char* heldName = planner_.OldName(held);
        return folderOfRow_[held] == folder &&
               std::strncmp(heldName, name.data(), name.size()) == 0 &&
               heldName[name.size()] == '\0';
    };
    const auto hashOf = [&](std::uint32_t held) {
        return folders_.PathHash(folderOfRow_[held], planner_.OldName(held));
    };
    return paths_.Insert(folders_.PathHash(folder, name), row, sameFile, hashOf);
}

void JobRows::Finish() {
    if (naming_.facts != nullptr) naming_.facts->PassEnded();
}

void JobRows::Add(std::string_view folder, std::string_view name) {
    // As the window's filter would take the row out again at once.
    if (FilterRemoves(naming_.filter, name)) return;
    const std::uint32_t folderIndex = folders_.Intern(folder);
    const auto row = static_cast<std::uint32_t>(folderOfRow_.size());
    // A path listed already is refused.
    if (sources_ > 1 && IndexPath(row, folderIndex, name) != row) return;

    PreviewRow named =
        PreviewRowName(prototype_, context_, folder, name, naming_.facts);
    failures_.Note(static_cast<int>(row), named);
    if (naming_.replacer != nullptr) naming_.replacer->Apply(named.name);
    planner_.Add(folder, name, named.name, named.tagFailed);
    folderOfRow_.push_back(folderIndex);
}
