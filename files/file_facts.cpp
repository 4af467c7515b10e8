// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/text_utils.h"
#include "files/audio_tags.h"
#include "files/photo_metadata.h"

namespace {

// More than any file name can hold: a longer text is cut, so that hostile
// files cannot fill the cache with megabytes of tags.
constexpr std::size_t kMaxKeptText = 1024;

// The text is resized to the length of what CutBetweenCharacters returns for the limit. Texts
// within the limit are left as they are.
void Bound(std::string& text) {
    if (text.size() > kMaxKeptText) text.resize(CutBetweenCharacters(text, kMaxKeptText).size());
}

// A regular file opened for reading, checked to be the file whose status was
// taken; read with pread.
class FileSource final : public ByteSource {
public:
    FileSource(const DiskFileFacts::Folder& folder, const std::string& name,
               const DiskFileFacts::Key& expected) {
        // Never waits on a pipe or a device that took the file's place.
        fd_ = folder.fd >= 0 ? openat(folder.fd, name.c_str(), kOpenFlags)
                             : open((folder.path + name).c_str(), kOpenFlags);
        struct stat status {};
        // The descriptor must be a regular file with the device and inode the status gave. A file
        // replaced since the status was taken is not read under the old key, and a failed check
        // leaves the source closed.
        if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
            static_cast<std::uint64_t>(status.st_dev) != expected.device ||
            static_cast<std::uint64_t>(status.st_ino) != expected.inode) {
            Close();
            return;
        }
        // The size from this fstat bounds every read. Offsets at or beyond it give 0.
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
    ~FileSource() override { Close(); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool Open() const { return fd_ >= 0; }
    std::uint64_t Size() const override { return size_; }
    // Readers ask for a few bytes at a time (a JPEG's markers byte by byte):
    // small reads are served from a block read ahead.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        if (fd_ < 0 || offset >= size_) return 0;
        // A read of a whole block or more bypasses the block and leaves the block as it was.
        if (count >= kBlock) return Read(offset, buffer, count);
        // The block is refilled only when the request is not wholly inside it. For example, after
        // a refill at offset 100, a read of 4 bytes at 104 is copied from the block with no system
        // call.
        if (offset < blockStart_ || offset + count > blockStart_ + blockSize_) {
            blockStart_ = offset;
            blockSize_ = Read(offset, block_, kBlock);
        }
        // When the block read failed or found nothing, blockSize_ is 0 and 0 bytes are returned.
        const std::size_t got = std::min<std::uint64_t>(count, blockStart_ + blockSize_ - offset);
        std::memcpy(buffer, block_ + (offset - blockStart_), got);
        return got;
    }

private:
    static constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    static constexpr std::size_t kBlock = 16 * 1024;

    // Reads interrupted by a signal are retried. Any other error returns 0 bytes, the same as the
    // end of the file.
    std::size_t Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) const {
        ssize_t got;
        do {
            got = pread(fd_, buffer, count, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint8_t block_[kBlock];
    std::uint64_t blockStart_ = 0;
    std::size_t blockSize_ = 0;
};

// Only whole seconds are converted; the nanoseconds are dropped.
bool LocalTime(const statx_timestamp& stamp, std::tm& local) {
    const auto seconds = static_cast<std::time_t>(stamp.tv_sec);
    return localtime_r(&seconds, &local) != nullptr;
}

// The facts of one row's file: its status, taken on first use, and what the
// cache gives.
class DiskFacts final : public FileFacts {
public:
    DiskFacts(DiskFileFacts& cache, std::shared_ptr<const DiskFileFacts::Folder> folder,
              std::string_view name)
        : cache_(cache), folder_(std::move(folder)), name_(name) {}

    bool ModificationTime(std::tm& local) override {
        return Status() && LocalTime(status_.stx_mtime, local);
    }
    bool BirthTime(std::tm& local) override {
        // Birth time is asked for, but the mask tells whether the file system actually gave it.
        if (!Status() || (status_.stx_mask & STATX_BTIME) == 0) return false;
        return LocalTime(status_.stx_btime, local);
    }
    const PhotoFacts* Photo() override {
        // photoAsked_ is set even for a file that is not regular, so each row consults the cache
        // at most once and keeps its answer.
        if (!photoAsked_ && Regular()) photo_ = cache_.PhotoOf(*folder_, name_, key_);
        photoAsked_ = true;
        return photo_.get();
    }
    const AudioFacts* Audio() override {
        if (!audioAsked_ && Regular()) audio_ = cache_.AudioOf(*folder_, name_, key_);
        audioAsked_ = true;
        return audio_.get();
    }

private:
    bool Status() {
        if (!statusTaken_) {
            statusTaken_ = true;
            constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;
            // With the folder open, the name is resolved against its descriptor. Otherwise the
            // whole path is used, relative to the current folder.
            const int error = folder_->fd >= 0 ? statx(folder_->fd, name_.c_str(),
                                                       AT_STATX_SYNC_AS_STAT, kMask, &status_)
                                               : statx(AT_FDCWD, (folder_->path + name_).c_str(),
                                                       AT_STATX_SYNC_AS_STAT, kMask, &status_);
            // An empty name is never taken as known: the whole-path form would otherwise give the
            // folder's own status.
            statusKnown_ = error == 0 && !name_.empty();
            // The key is built even when statx failed. Photo and Audio use it only after Regular
            // has confirmed a known status.
            key_ = {makedev(status_.stx_dev_major, status_.stx_dev_minor), status_.stx_ino,
                    status_.stx_size, status_.stx_mtime.tv_sec, status_.stx_mtime.tv_nsec};
        }
        return statusKnown_;
    }
    bool Regular() { return Status() && S_ISREG(status_.stx_mode); }

    DiskFileFacts& cache_;
    std::shared_ptr<const DiskFileFacts::Folder> folder_;
    std::string name_;
    bool statusTaken_ = false;
    bool statusKnown_ = false;
    struct statx status_ {};
    DiskFileFacts::Key key_;
    bool photoAsked_ = false;
    std::shared_ptr<const PhotoFacts> photo_;
    bool audioAsked_ = false;
    std::shared_ptr<const AudioFacts> audio_;
};

}  // namespace

// The descriptor is closed when the last row holding this folder lets it go.
DiskFileFacts::Folder::~Folder() {
    if (fd >= 0) close(fd);
}

// Only the most recent folder is kept, so rows of one folder that follow one another share its
// descriptor. The open runs outside the lock, so two threads may each open the same folder, and
// the later store wins.
std::shared_ptr<const DiskFileFacts::Folder> DiskFileFacts::FolderOf(std::string_view path) {
    // An empty path is spelled "./", so both the folder open and the whole-path fallback resolve
    // in the current folder.
    const std::string spelled = path.empty() ? "./" : std::string(path);
    {
        const std::lock_guard lock(mutex_);
        if (lastFolder_ != nullptr && lastFolder_->path == spelled) return lastFolder_;
    }
    auto folder = std::make_shared<Folder>();
    folder->path = spelled;
    // O_PATH gives a descriptor used only to resolve names. If the open fails, fd stays -1 and the
    // rows fall back to whole paths.
    folder->fd = open(spelled.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::lock_guard lock(mutex_);
    lastFolder_ = folder;
    return folder;
}

std::unique_ptr<FileFacts> DiskFileFacts::FactsOf(std::string_view folder, std::string_view name) {
    return std::make_unique<DiskFacts>(*this, FolderOf(folder), name);
}

void DiskFileFacts::Forget() {
    const std::lock_guard lock(mutex_);
    // Dropping the cache means files listed afresh are read again even when unchanged.
    known_.clear();
    lastFolder_.reset();
}

void DiskFileFacts::PassEnded() {
    // An open folder would keep its file system busy (a drive could not be
    // unmounted) for as long as the window is open.
    const std::lock_guard lock(mutex_);
    // known_ is kept, so the next pass reuses what this one read.
    lastFolder_.reset();
}

// Lookup and store each take the lock, but `read` runs without it, so a slow file does not hold up
// other threads. Two threads asking for one key at once may both read it, and the later store
// wins. A null result is stored too, so a file that gave nothing is not read again until its key
// changes or Forget runs.
template <class Facts, class Read>
std::shared_ptr<const Facts> DiskFileFacts::ReadOnce(const Key& key, bool Known::*asked,
                                                     std::shared_ptr<const Facts> Known::*kept,
                                                     std::atomic<std::uint64_t>& reads,
                                                     Read&& read) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = known_.find(key);
        if (found != known_.end() && found->second.*asked) return found->second.*kept;
    }
    std::shared_ptr<const Facts> facts = read();
    const std::lock_guard lock(mutex_);
    // The counter is raised for every completed read, including reads that gave nothing.
    ++reads;
    Known& known = known_[key];
    known.*asked = true;
    known.*kept = facts;
    return facts;
}

std::shared_ptr<const PhotoFacts> DiskFileFacts::PhotoOf(const Folder& folder,
                                                         const std::string& name, const Key& key) {
    return ReadOnce(key, &Known::photoRead, &Known::photo, photoReads_,
                    [&]() -> std::shared_ptr<const PhotoFacts> {
                        // The source checks the opened file against `key`, so the bytes read
                        // belong to the version the cache entry names.
                        FileSource source(folder, name, key);
                        PhotoFacts facts;
                        if (!source.Open() || !ReadPhotoMetadata(source, limits_, facts))
                            return nullptr;
                        // Each kept text is bounded before it enters the cache.
                        for (std::string* text :
                             {&facts.dateTimeOriginal, &facts.dateTimeDigitized, &facts.dateTime,
                              &facts.make, &facts.model, &facts.lens})
                            Bound(*text);
                        return std::make_shared<PhotoFacts>(std::move(facts));
                    });
}

std::shared_ptr<const AudioFacts> DiskFileFacts::AudioOf(const Folder& folder,
                                                         const std::string& name, const Key& key) {
    return ReadOnce(key, &Known::audioRead, &Known::audio, audioReads_,
                    [&]() -> std::shared_ptr<const AudioFacts> {
                        // The file name goes to the tag reader so the library can tell the format
                        // by extension.
                        FileSource source(folder, name, key);
                        AudioFacts facts;
                        if (!source.Open() || !ReadAudioTags(source, name, limits_, facts))
                            return nullptr;
                        for (std::string* text : {&facts.artist, &facts.albumArtist, &facts.album,
                                                  &facts.title, &facts.genre})
                            Bound(*text);
                        return std::make_shared<AudioFacts>(std::move(facts));
                    });
}
