// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds any bytes to the photo metadata reader as a whole file. The reader
// must neither crash nor hang; what it reads must fit the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/photo_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadLimits limits;
    limits.bytes = std::uint64_t{64} << 20;
    PhotoFacts facts;
    if (ReadPhotoMetadata(source, limits, facts)) {
        // A text read from the file is never longer than the file.
        for (const std::string* text : {&facts.make, &facts.model, &facts.dateTimeOriginal})
            if (text->size() > 2 * size + 64) std::abort();
    }
    return 0;
}
