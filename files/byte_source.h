// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes a metadata reader reads, by position, and the limits that stop a
// reader that takes too long or reads too much of one file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads up to `count` bytes at `offset` into `buffer`; returns how many
    // were read (0 at the end, on an error, or once the limits are spent).
    virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) = 0;
};

// Bytes held in memory (not owned).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override;

private:
    std::string_view bytes_;
};

// What a reader may spend on one file. The metadata of a photo or a song is
// a small part of it; a reader that goes on longer is reading a damaged or
// hostile file.
struct ReadLimits {
    std::chrono::steady_clock::duration time = std::chrono::seconds(2);
    std::uint64_t bytes = std::uint64_t{256} << 20;
};

// Passes reads on to `source` until the time or the bytes of `limits` are
// spent; from then on every read gives nothing, so the reader sees the end of
// the file and stops.
class LimitedSource final : public ByteSource {
public:
    LimitedSource(ByteSource& source, const ReadLimits& limits);
    std::uint64_t Size() const override { return source_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override;
    // Whether the limits are spent: every read gives nothing from now on.
    bool Spent();
    // How many more bytes may be read: no reader needs a buffer larger.
    std::uint64_t BytesLeft() const { return bytesLeft_; }
    // Whether a read gave less than the source holds because of the limits,
    // so that what the reader made of the file may be incomplete.
    bool Refused() const { return refused_; }

private:
    ByteSource& source_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t bytesLeft_;
    bool spent_ = false;
    bool refused_ = false;
};
