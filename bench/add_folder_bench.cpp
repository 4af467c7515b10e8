// SPDX-License-Identifier: GPL-3.0-or-later
// Add Folder of 10,000 and 100,000 files, then a refresh with a prototype:
// the whole path from the disk to the previewed list, without a window. Also
// the same files as a tree of folders of ten files each, added recursively.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/heap_in_use.h"
#include "files/add_commands.h"
#include "rename/preview.h"

namespace {

// One folder of `count` files per size, made once and removed at exit.
// With `perFolder`, the files are spread over subfolders of that many each.
class FileFolder {
public:
    explicit FileFolder(int count, int perFolder = 0) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
        for (int i = 0; i < count; ++i) {
            const char* extensions[] = {".JPG", ".jpg", ".png", ".txt", ".MOV"};
            std::string folder = path_;
            if (perFolder > 0) {
                folder += "d" + std::to_string(i / perFolder) + "/";
                if (i % perFolder == 0) std::filesystem::create_directory(folder);
            }
            std::ofstream(folder + "IMG_" + std::to_string(100000 + i) + extensions[i % 5]);
        }
    }
    ~FileFolder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const FileFolder& FolderOf(int count, int perFolder) {
    static std::map<std::pair<int, int>, FileFolder> folders;
    return folders.try_emplace({count, perFolder}, count, perFolder).first->second;
}

void BM_AddFolderAndRefresh(benchmark::State& state, const char* prototypeText) {
    const int count = static_cast<int>(state.range(0));
    const int perFolder = static_cast<int>(state.range(1));
    const FileFolder& folder = FolderOf(count, perFolder);
    double listBytes = 0;
    for (auto _ : state) {
        // Only adding and previewing are timed, not making and freeing the list.
        state.PauseTiming();
        auto list = std::make_unique<CListCtrl>();
        PlainTextField prototype(prototypeText);
        PlainTextField filter;
        FilterState filterState;
        ListHost files{*list, [&] { RefreshList({*list, prototype, filter, filterState}); }};
        const std::size_t before = HeapInUse();
        state.ResumeTiming();

        const bool added = perFolder > 0 ? AddFolderTree(files, folder.Path())
                                         : AddFolder(files, folder.Path());
        if (!added || list->GetItemCount() != count)
            state.SkipWithError("the folder was not added whole");

        state.PauseTiming();
        listBytes = static_cast<double>(HeapInUse() - before);
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["list_MiB"] = listBytes / (1024.0 * 1024.0);
}

BENCHMARK_CAPTURE(BM_AddFolderAndRefresh, id_ext, "${id}.${ext}")
    ->ArgNames({"files", "per_folder"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 10})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AddFolderAndRefresh, photo_counter, "Photo-${i}.${ext;low}")
    ->ArgNames({"files", "per_folder"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
