// SPDX-License-Identifier: GPL-3.0-or-later
// The tags that read files, as a preview pass runs them: ${mtime;%Y} over
// 100,000 files, ${exif;date;%Y} over 10,000 JPEG files and ${tag;artist}
// over 2,000 MP3 files, on disk.
//
// "Cold" passes start with nothing known (a new DiskFileFacts, as after
// Remove All), so every photo and song is read; the page cache is warm, as
// after a first look at the folder. "Known" passes run again over files
// whose metadata the previous pass kept.
//
// The media are made once with Debian's tools (a photo by ImageMagick and
// exiftool, a song by lame and id3v2) and copied, each copy with a date or an
// artist of its own, into $QUORVEL_BENCH_MEDIA when it is set (kept, so that
// bench/file_tags_vs_exiftool.py can time exiftool over the same files) or
// into a temporary folder under /var/tmp (removed at exit).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "files/file_facts.h"
#include "files/file_list.h"
#include "rename/preview.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// `count` copies of `model` as `folder`/<stem><n><extension>, each with
// `mark` replaced by a text of the same length that `vary` makes of n.
template <typename Vary>
void Copies(const fs::path& folder, const std::string& model, const std::string& mark,
            const std::string& stem, const std::string& extension, int count, Vary vary) {
    // A mark beside the folder says the copies are whole.
    const fs::path done = folder.string() + ".done";
    if (fs::exists(done)) return;
    fs::create_directories(folder);
    const std::string bytes = ReadAll(model);
    const std::size_t at = bytes.find(mark);
    if (at == std::string::npos) throw std::runtime_error("the model lacks its mark");
    for (int i = 0; i < count; ++i) {
        std::string copy = bytes;
        copy.replace(at, mark.size(), vary(i));
        std::ofstream(folder / (stem + std::to_string(100000 + i) + extension), std::ios::binary)
            << copy;
    }
    std::ofstream{done};
}

class Media {
public:
    Media() {
        const char* kept = std::getenv("QUORVEL_BENCH_MEDIA");
        if (kept != nullptr && *kept != '\0') {
            root_ = kept;
            keep_ = true;
            fs::create_directories(root_);
        } else {
            std::string pattern = "/var/tmp/quorvel-bench-media-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
            root_ = pattern;
        }
        MakeModels();
        Copies(root_ / "plain", root_ / "model.txt", "x", "FILE_", ".txt", 100000,
               [](int) { return std::string("x"); });
        Copies(root_ / "jpeg", (root_ / "model.jpg").string(), "2005:03:09 14:05:09", "IMG_",
               ".JPG", 10000, [](int i) {
                   char date[32];
                   std::snprintf(date, sizeof date, "%04d:%02d:%02d 14:05:09", 1990 + i % 30,
                                 1 + i % 12, 1 + i % 28);
                   return std::string(date);
               });
        Copies(root_ / "mp3", (root_ / "model.mp3").string(), "Artist0000", "Track ", ".mp3", 2000,
               [](int i) {
                   char artist[16];
                   std::snprintf(artist, sizeof artist, "Artist%04d", i);
                   return std::string(artist);
               });
    }
    ~Media() {
        if (!keep_) fs::remove_all(root_);
    }
    std::string Folder(const char* name) const { return (root_ / name).string() + "/"; }

private:
    void MakeModels() {
        const std::string jpeg = (root_ / "model.jpg").string();
        const std::string mp3 = (root_ / "model.mp3").string();
        std::ofstream(root_ / "model.txt") << "x";
        if (!fs::exists(jpeg) &&
            !Run("convert -size 320x240 plasma:fractal -quality 85 '" + jpeg +
                 "' && exiftool -q -q -overwrite_original '-DateTimeOriginal=2005:03:09 "
                 "14:05:09' -Make=Brand -Model=Model -FNumber=2.8 -ExposureTime=1/250 '" +
                 jpeg + "'"))
            throw std::runtime_error("could not make the photo");
        if (!fs::exists(mp3) &&
            !Run("head -c 320000 /dev/zero | lame --quiet -r -s 8 --bitwidth 16 -m m - '" + mp3 +
                 "' && id3v2 -a Artist0000 -t Title -A Album -T 1 '" + mp3 + "'"))
            throw std::runtime_error("could not make the song");
    }

    fs::path root_;
    bool keep_ = false;
};

const Media& TheMedia() {
    static const Media media;
    return media;
}

// The list of every file of a folder of the media, as Add Folder makes it.
CListCtrl& ListOf(const char* name) {
    static std::map<std::string, CListCtrl> lists;
    CListCtrl& list = lists[name];
    if (list.GetItemCount() != 0) return list;
    InsertFileListColumns(list);
    const std::string folder = TheMedia().Folder(name);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    list.Reserve(static_cast<int>(files.size()));
    for (const std::string& file : files) InsertFile(list, folder + file);
    return list;
}

void Pass(benchmark::State& state, const char* folder, const char* prototype, bool known) {
    CListCtrl& list = ListOf(folder);
    auto facts = std::make_unique<DiskFileFacts>();
    // Brings the page cache (and for "known" passes the kept metadata) up.
    PreviewNames(list, prototype, facts.get());
    std::size_t failed = 0;
    for (auto _ : state) {
        if (!known) {
            state.PauseTiming();
            facts = std::make_unique<DiskFileFacts>();
            state.ResumeTiming();
        }
        const PreviewOutcome outcome = PreviewNames(list, prototype, facts.get());
        failed = static_cast<std::size_t>(
            std::count(outcome.tagFailed.begin(), outcome.tagFailed.end(), true));
    }
    if (failed != 0) state.SkipWithError("some rows could not be evaluated");
    state.SetItemsProcessed(state.iterations() * list.GetItemCount());
    state.counters["files"] = list.GetItemCount();
    state.SetLabel(list.GetItemText(0, kNewColumn));
}

void BM_MtimeYear(benchmark::State& state) { Pass(state, "plain", "${mtime;%Y}", false); }
void BM_ExifDateCold(benchmark::State& state) { Pass(state, "jpeg", "${exif;date;%Y}", false); }
void BM_ExifDateKnown(benchmark::State& state) { Pass(state, "jpeg", "${exif;date;%Y}", true); }
void BM_ArtistCold(benchmark::State& state) { Pass(state, "mp3", "${tag;artist}", false); }
void BM_ArtistKnown(benchmark::State& state) { Pass(state, "mp3", "${tag;artist}", true); }

BENCHMARK(BM_MtimeYear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExifDateCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExifDateKnown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArtistCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArtistKnown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
