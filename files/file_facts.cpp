#include "files/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "engine/text_utils.h"
#include "files/audio_tags.h"
#include "files/photo_metadata.h"

namespace {

// More than any file name can hold: a longer text is cut, so that hostile
// files cannot fill the cache with megabytes of tags.
constexpr std::size_t kMaxKeptText = 1024;

void Bound(std::string& text) {
    if (text.size() > kMaxKeptText) text.resize(CutBetweenCharacters(text, kMaxKeptText).size());
}

// A regular file opened for reading, checked to be the file whose status was
// taken; read with pread.
class FileSource final : public ByteSource {
public:
    FileSource(const std::string& path, const DiskFileFacts::Key& expected) {
        // Never waits on a pipe or a device that took the file's place.
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat status {};
        if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
            static_cast<std::uint64_t>(status.st_dev) != expected.device ||
            static_cast<std::uint64_t>(status.st_ino) != expected.inode) {
            Close();
            return;
        }
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
    ~FileSource() override { Close(); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool Open() const { return fd_ >= 0; }
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        if (fd_ < 0 || offset >= size_) return 0;
        ssize_t got;
        do {
            got = pread(fd_, buffer, count, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    }

private:
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

bool LocalTime(const statx_timestamp& stamp, std::tm& local) {
    const auto seconds = static_cast<std::time_t>(stamp.tv_sec);
    return localtime_r(&seconds, &local) != nullptr;
}

// The facts of one row's file: its status, taken on first use, and what the
// cache gives.
class DiskFacts final : public FileFacts {
public:
    DiskFacts(DiskFileFacts& cache, std::string_view folder, std::string_view name)
        : cache_(cache), name_(name) {
        path_.reserve(folder.size() + name.size());
        path_ += folder.empty() ? std::string_view("./") : folder;
        path_ += name;
    }

    bool ModificationTime(std::tm& local) override {
        return Status() && LocalTime(status_.stx_mtime, local);
    }
    bool BirthTime(std::tm& local) override {
        if (!Status() || (status_.stx_mask & STATX_BTIME) == 0) return false;
        return LocalTime(status_.stx_btime, local);
    }
    const PhotoFacts* Photo() override {
        if (!photoAsked_ && Regular()) photo_ = cache_.PhotoOf(path_, key_);
        photoAsked_ = true;
        return photo_.get();
    }
    const AudioFacts* Audio() override {
        if (!audioAsked_ && Regular()) audio_ = cache_.AudioOf(path_, name_, key_);
        audioAsked_ = true;
        return audio_.get();
    }

private:
    bool Status() {
        if (!statusTaken_) {
            statusTaken_ = true;
            statusKnown_ = statx(AT_FDCWD, path_.c_str(), AT_STATX_SYNC_AS_STAT,
                                 STATX_BASIC_STATS | STATX_BTIME, &status_) == 0;
            key_ = {makedev(status_.stx_dev_major, status_.stx_dev_minor), status_.stx_ino,
                    status_.stx_size, status_.stx_mtime.tv_sec, status_.stx_mtime.tv_nsec};
        }
        return statusKnown_;
    }
    bool Regular() { return Status() && S_ISREG(status_.stx_mode); }

    DiskFileFacts& cache_;
    std::string path_;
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

std::unique_ptr<FileFacts> DiskFileFacts::FactsOf(std::string_view folder, std::string_view name) {
    return std::make_unique<DiskFacts>(*this, folder, name);
}

void DiskFileFacts::Forget() {
    const std::lock_guard lock(mutex_);
    known_.clear();
}

std::shared_ptr<const PhotoFacts> DiskFileFacts::PhotoOf(const std::string& path,
                                                         const Key& key) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = known_.find(key);
        if (found != known_.end() && found->second.photoRead) return found->second.photo;
    }
    std::shared_ptr<PhotoFacts> photo;
    FileSource source(path, key);
    PhotoFacts facts;
    if (source.Open() && ReadPhotoMetadata(source, limits_, facts)) {
        for (std::string* text : {&facts.dateTimeOriginal, &facts.dateTimeDigitized,
                                  &facts.dateTime, &facts.make, &facts.model, &facts.lens})
            Bound(*text);
        photo = std::make_shared<PhotoFacts>(std::move(facts));
    }
    const std::lock_guard lock(mutex_);
    ++photoReads_;
    Known& known = known_[key];
    known.photoRead = true;
    known.photo = photo;
    return photo;
}

std::shared_ptr<const AudioFacts> DiskFileFacts::AudioOf(const std::string& path,
                                                         std::string_view name, const Key& key) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = known_.find(key);
        if (found != known_.end() && found->second.audioRead) return found->second.audio;
    }
    std::shared_ptr<AudioFacts> audio;
    FileSource source(path, key);
    AudioFacts facts;
    if (source.Open() && ReadAudioTags(source, name, limits_, facts)) {
        for (std::string* text :
             {&facts.artist, &facts.albumArtist, &facts.album, &facts.title, &facts.genre})
            Bound(*text);
        audio = std::make_shared<AudioFacts>(std::move(facts));
    }
    const std::lock_guard lock(mutex_);
    ++audioReads_;
    Known& known = known_[key];
    known.audioRead = true;
    known.audio = audio;
    return audio;
}
