// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/byte_source.h"

#include <algorithm>
#include <cstring>

// Reads at or past the end give 0. Otherwise the copy is clamped to what remains: with 10 bytes
// held, offset 8 and count 4, 2 bytes are copied.
std::size_t MemorySource::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
    if (offset >= bytes_.size()) return 0;
    const std::size_t got = std::min<std::uint64_t>(count, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, got);
    return got;
}

// The deadline is fixed here, so the time limit runs from construction, not from the first read.
LimitedSource::LimitedSource(ByteSource& source, const ReadLimits& limits)
    : source_(source),
      deadline_(std::chrono::steady_clock::now() + limits.time),
      bytesLeft_(limits.bytes) {}

bool LimitedSource::Spent() {
    // Once spent_ is set it stays true, and every later read is refused without checking the clock
    // again.
    if (!spent_) spent_ = bytesLeft_ == 0 || std::chrono::steady_clock::now() > deadline_;
    return spent_;
}

std::size_t LimitedSource::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
    if (count == 0 || offset >= source_.Size()) return 0;
    if (Spent()) {
        refused_ = true;
        return 0;
    }
    // With 10 bytes left and count 16, only 10 are read. bytesLeft_ drops to 0, and the next read
    // finds the source spent.
    if (count > bytesLeft_) {
        refused_ = true;
        count = static_cast<std::size_t>(bytesLeft_);
    }
    const std::size_t got = source_.ReadAt(offset, buffer, count);
    bytesLeft_ -= got;
    return got;
}
