// SPDX-License-Identifier: GPL-3.0-or-later
// One preview pass of each default prototype over 100,000 varied old names.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/default_prototypes.h"
#include "engine/expand_prototype.h"

namespace {

// The number of old names in each pass, also used to report names processed per second.
constexpr int kNames = 100000;

// Names as a photo, music or document folder holds them: camera names,
// titles of several words, dates, dotted and extension-less names, bytes
// above 127.
std::vector<std::string> VariedOldNames() {
    const std::vector<std::string> stems = {"IMG_",
                                            "DSC",
                                            "Holiday photo ",
                                            "The quick brown fox ",
                                            "Track ",
                                            "2005-03-09 ",
                                            "r\xE9sum\xE9 ",
                                            "archive.tar",
                                            ".profile",
                                            "README",
                                            "My Document - draft ",
                                            "HELLO_world-",
                                            "mcDONALD and sons (final) ",
                                            "a"};
    const std::vector<std::string> extensions = {".JPG", ".jpg", ".mp3",  ".txt", ".gz",
                                                 "",     ".MOV", ".docx", ".",    ".Tar.GZ"};
    // A fixed seed makes the same name list on every run, so results from different runs can be
    // compared.
    std::mt19937 random(20050309);
    std::vector<std::string> names;
    names.reserve(kNames);
    for (int i = 0; i < kNames; ++i) {
        // Each name is a stem, a number below 100000, " copy" one time in four, and an extension.
        // For example "Track " with 42, the copy and ".mp3" gives "Track 42 copy.mp3".
        std::string name = stems[random() % stems.size()];
        name += std::to_string(random() % 100000);
        if (random() % 4 == 0) name += " copy";
        name += extensions[random() % extensions.size()];
        names.push_back(std::move(name));
    }
    return names;
}

void BM_PreviewPass(benchmark::State& state) {
    // The benchmark argument picks the prototype, so kDefaultPrototypes needs an entry for each
    // index from 0 to 6.
    const std::string_view prototype = kDefaultPrototypes[static_cast<std::size_t>(state.range(0))];
    // Static, so the names are made once and shared by every run, outside the timed loop.
    static const std::vector<std::string> names = VariedOldNames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // As a preview pass: the prototype taken apart once, then expanded
        // for every name.
        const CompiledPrototype compiled(prototype);
        TemplateContext context;
        for (const std::string& name : names) {
            std::string newName = compiled.Expand(context, name);
            // The total adds up over all iterations and is then divided by the iteration count,
            // giving the output bytes of one pass.
            bytes += newName.size();
            benchmark::DoNotOptimize(newName);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
    state.counters["bytes_out"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
    // substr shortens the label to at most 24 characters; a shorter prototype is kept whole.
    state.SetLabel(std::string(prototype.substr(0, 24)));
}

// Seven runs, one for each index from 0 to 6.
BENCHMARK(BM_PreviewPass)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
