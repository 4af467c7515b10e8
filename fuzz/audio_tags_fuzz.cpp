// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes to the audio tag reader as a whole file, once as a file
// whose type the library must tell from its bytes and once under a name
// whose extension picks the type (chosen by the last byte).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/audio_tags.h"

namespace {

constexpr std::array<const char*, 9> kNames = {"a.mp3", "a.flac", "a.ogg", "a.opus", "a.m4a",
                                               "a.wav", "a.aiff", "a.ape", "a.wv"};

void Read(std::string_view bytes, const char* name) {
    MemorySource source(bytes);
    ReadLimits limits;
    limits.bytes = std::uint64_t{64} << 20;
    AudioFacts facts;
    if (!ReadAudioTags(source, name, limits, facts)) return;
    // A text read from the file is never much longer than the file.
    for (const std::string* text : {&facts.artist, &facts.album, &facts.title})
        if (text->size() > 4 * bytes.size() + 64) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Read(bytes, "input");
    if (size > 0) Read(bytes, kNames[data[size - 1] % kNames.size()]);
    return 0;
}
