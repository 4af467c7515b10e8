// SPDX-License-Identifier: GPL-3.0-or-later
// The facts of listed files for the file tags: their times, photo metadata
// and audio tags, read from disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/file_facts.h"
#include "files/byte_source.h"

// Makes the facts of each row's file for a preview pass. A pass may run on a
// thread of its own, so a source must be safe to use from several threads.
class FileFactsSource {
public:
    virtual ~FileFactsSource() = default;
    // The facts of the file `name` in `folder` (which ends with "/", or is
    // empty for the current folder), each read on first use.
    virtual std::unique_ptr<FileFacts> FactsOf(std::string_view folder, std::string_view name) = 0;
    // Forgets what was read so far (the list was cleared).
    virtual void Forget() {}
    // A preview pass has asked for its last row: nothing kept for the pass
    // alone (an open folder) may outlive it.
    virtual void PassEnded() {}
};

// Facts from the files on disk. A file's times come from one status query
// per row; its photo metadata and audio tags are read once, when a tag first
// needs them, and kept by the file's device, inode, size and modification
// time until Forget, so a later pass over the same files reads no file again.
// A reader that goes beyond `limits` on one file gives up on it.
class DiskFileFacts final : public FileFactsSource {
public:
    explicit DiskFileFacts(ReadLimits limits = {}) : limits_(limits) {}
    std::unique_ptr<FileFacts> FactsOf(std::string_view folder, std::string_view name) override;
    void Forget() override;
    void PassEnded() override;

    // How many files were read for photo metadata and for audio tags.
    std::uint64_t PhotoReads() const { return photoReads_; }
    std::uint64_t AudioReads() const { return audioReads_; }

    // What the cache knows of one file version.
    struct Key {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::uint32_t modifiedNanoseconds = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Known {
        bool photoRead = false;
        std::shared_ptr<const PhotoFacts> photo;  // nullptr: none to be read
        bool audioRead = false;
        std::shared_ptr<const AudioFacts> audio;
    };

    // A folder opened once for the rows of it that follow one another, so
    // that each row's file is found by its name alone, not its whole path.
    struct Folder {
        std::string path;
        int fd = -1;  // -1: it could not be opened; the rows use whole paths
        ~Folder();
    };

    // The metadata of the file `name` in `folder` whose status gave `key`,
    // read now unless it is known.
    std::shared_ptr<const PhotoFacts> PhotoOf(const Folder& folder, const std::string& name,
                                              const Key& key);
    std::shared_ptr<const AudioFacts> AudioOf(const Folder& folder, const std::string& name,
                                              const Key& key);

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>{}(key.inode * 1000003u ^ key.device ^
                                              static_cast<std::uint64_t>(key.modifiedSeconds) ^
                                              key.size);
        }
    };

    std::shared_ptr<const Folder> FolderOf(std::string_view path);
    // What `read` makes of the file `key`, kept in `kept` once `asked` says
    // it was read; `reads` counts the reads.
    template <class Facts, class Read>
    std::shared_ptr<const Facts> ReadOnce(const Key& key, bool Known::*asked,
                                          std::shared_ptr<const Facts> Known::*kept,
                                          std::atomic<std::uint64_t>& reads, Read&& read);

    ReadLimits limits_;
    std::mutex mutex_;
    std::shared_ptr<const Folder> lastFolder_;  // guarded by mutex_
    std::unordered_map<Key, Known, KeyHash> known_;
    std::atomic<std::uint64_t> photoReads_ = 0;
    std::atomic<std::uint64_t> audioReads_ = 0;
};
