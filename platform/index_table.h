// SPDX-License-Identifier: GPL-3.0-or-later
// A hash table of indices into an array the caller holds, looked up by keys
// the caller derives from those indices. Four bytes a slot and no node per
// entry: the job's tables of 100,000 files take 800 KB each rather than 7 MB.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class IndexTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Room for `count` indices before the table grows.
    void Reserve(std::size_t count) {
        if (count_ == 0 && slots_.size() < 2 * count) slots_.assign(2 * count, kNone);
    }
    // The same for a table that may hold indices already; `hashOf` gives the
    // hash of a held index.
    template <class HashOf>
    void Reserve(std::size_t count, HashOf&& hashOf) {
        if (slots_.size() >= 2 * count) return;
        if (count_ == 0) {
            Reserve(count);
            return;
        }
        // Asked for a little more at a time, the table still only doubles.
        Rehash(std::max(2 * count, 2 * slots_.size()), hashOf);
    }

    // The index whose key `matches` (called with candidate indices) says is
    // the one hashed to `hash`; kNone when there is none.
    template <class Matches>
    std::uint32_t Find(std::size_t hash, Matches&& matches) const {
        if (slots_.empty()) return kNone;
        for (std::size_t slot = Home(hash);; slot = Next(slot)) {
            const std::uint32_t index = slots_[slot];
            if (index == kNone || matches(index)) return index;
        }
    }

    // Adds `index` unless an index with the same key is there; returns the
    // index that holds the key. `hashOf` gives the hash of a held index, for
    // when the table grows.
    template <class Matches, class HashOf>
    std::uint32_t Insert(std::size_t hash, std::uint32_t index, Matches&& matches,
                         HashOf&& hashOf) {
        if (2 * (count_ + 1) > slots_.size()) Grow(hashOf);
        std::size_t slot = Home(hash);
        for (; slots_[slot] != kNone; slot = Next(slot)) {
            if (matches(slots_[slot])) return slots_[slot];
        }
        slots_[slot] = index;
        ++count_;
        return index;
    }

private:
    // Spreads weak hashes (such as inode numbers) over the slots.
    std::size_t Home(std::size_t hash) const {
        const auto mixed = static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>(((mixed >> 32) * slots_.size()) >> 32);
    }
    std::size_t Next(std::size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }

    template <class HashOf>
    void Grow(HashOf&& hashOf) {
        Rehash(std::max<std::size_t>(16, 2 * slots_.size()), hashOf);
    }

    template <class HashOf>
    void Rehash(std::size_t size, HashOf&& hashOf) {
        std::vector<std::uint32_t> old(size, kNone);
        old.swap(slots_);
        for (const std::uint32_t index : old) {
            if (index == kNone) continue;
            std::size_t slot = Home(hashOf(index));
            while (slots_[slot] != kNone) slot = Next(slot);
            slots_[slot] = index;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::size_t count_ = 0;
};
