// SPDX-License-Identifier: GPL-3.0-or-later
// The folders of a list of files, each kept once with its hash: a row holds
// its folder's number, and a path's hash is made from the folder's kept hash
// and the name, without joining them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FolderTexts {
public:
    // The number of `folder`, kept now when it is new.
    std::uint32_t Intern(std::string_view folder) {
        // Rows of one folder mostly follow each other.
        if (last_ < texts_.size() && texts_[last_] == folder) return last_;
        const auto found = index_.find(folder);
        if (found != index_.end()) return last_ = found->second;
        const auto number = static_cast<std::uint32_t>(texts_.size());
        const std::string& kept = texts_.emplace_back(folder);
        hashes_.push_back(std::hash<std::string_view>{}(kept));
        index_.emplace(kept, number);
        return last_ = number;
    }
    const std::string& Text(std::uint32_t folder) const { return texts_[folder]; }
    std::size_t PathHash(std::uint32_t folder, std::string_view name) const {
        return hashes_[folder] * 31 + std::hash<std::string_view>{}(name);
    }
    void Clear() {
        texts_.clear();
        hashes_.clear();
        index_.clear();
        last_ = UINT32_MAX;
    }

private:
    std::deque<std::string> texts_;  // a deque: the index's keys view them
    std::vector<std::size_t> hashes_;
    std::unordered_map<std::string_view, std::uint32_t> index_;
    std::uint32_t last_ = UINT32_MAX;
};
