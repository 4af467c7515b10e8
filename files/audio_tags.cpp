// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/audio_tags.h"

#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>

#include "files/metadata_text.h"

namespace {

// The library's view of a ByteSource, read-only.
class SourceStream final : public TagLib::IOStream {
public:
    // The size is clamped to LONG_MAX because the library's stream offsets are long.
    SourceStream(LimitedSource& source, std::string_view name)
        : source_(source),
          name_(name),
          size_(static_cast<long>(std::min<std::uint64_t>(source.Size(), LONG_MAX))) {}

    TagLib::FileName name() const override { return name_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        // Never more than the file holds or the limits allow, whatever size a
        // damaged header claims.
        const std::uint64_t left =
            std::min<std::uint64_t>({static_cast<std::uint64_t>(size_ - std::min(position_, size_)),
                                     source_.BytesLeft(), UINT_MAX});
        TagLib::ByteVector block(static_cast<unsigned int>(std::min<std::uint64_t>(length, left)),
                                 '\0');
        const std::size_t got =
            block.isEmpty()
                ? 0
                : source_.ReadAt(static_cast<std::uint64_t>(position_),
                                 reinterpret_cast<std::uint8_t*>(block.data()), block.size());
        // The block shrinks to the bytes ReadAt actually gave, and the position moves by that
        // count, so a short read leaves tell() where the data stopped.
        block.resize(static_cast<unsigned int>(got));
        position_ += static_cast<long>(got);
        return block;
    }
    // Every change to the data is ignored; the stream reports itself read-only.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    // Beginning uses base 0. An offset that would pass LONG_MAX leaves the position unchanged, and
    // a result below 0 becomes 0. A position past the end is allowed; readBlock then finds nothing
    // left and returns an empty block.
    void seek(long offset, Position from) override {
        long base = 0;
        if (from == Current) base = position_;
        if (from == End) base = size_;
        if (offset > LONG_MAX - base) return;
        position_ = std::max(0L, base + offset);
    }
    long tell() const override { return position_; }
    long length() override { return size_; }
    void truncate(long) override {}

private:
    LimitedSource& source_;
    std::string name_;
    long size_;
    long position_ = 0;
};

// Text that claims to be Latin-1 (ID3v1, ID3v2 frames in their first
// encoding): UTF-8 when it is valid UTF-8, as many taggers wrote it, else
// Latin-1.
TagLib::String ParseEightBitText(const TagLib::ByteVector& data) {
    // The bytes before the first NUL go to TextFromBytes, and its result is read as UTF-8.
    const std::string_view bytes(data.data(), data.size());
    const std::string text = TextFromBytes(bytes.substr(0, bytes.find('\0')));
    return TagLib::String(text, TagLib::String::UTF8);
}

class Id3v1Text final : public TagLib::ID3v1::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        // Surrounding whitespace is stripped here, on ID3v1 text only; ID3v2 text keeps it.
        return ParseEightBitText(data).stripWhiteSpace();
    }
};

class Id3v2Text final : public TagLib::ID3v2::Latin1StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return ParseEightBitText(data);
    }
};

class Silent final : public TagLib::DebugListener {
public:
    // Drops every library diagnostic.
    void printMessage(const TagLib::String&) override {}
};

// These handlers are process-wide library settings. call_once installs them once even when first
// calls race, and the statics keep them alive for the rest of the process.
void SetUpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        static const Id3v1Text id3v1;
        static const Id3v2Text id3v2;
        static Silent silent;
        TagLib::ID3v1::Tag::setStringHandler(&id3v1);
        TagLib::ID3v2::Tag::setLatin1StringHandler(&id3v2);
        TagLib::setDebugListener(&silent);
    });
}

// The values of a property joined by ", " (several artists, say).
std::string Joined(const TagLib::PropertyMap& properties, const char* key) {
    // A missing key gives an empty string. to8Bit(true) gives each value as UTF-8.
    const auto found = properties.find(key);
    if (found == properties.end()) return {};
    std::string text;
    for (const TagLib::String& value : found->second) {
        if (!text.empty()) text += ", ";
        text += value.to8Bit(true);
    }
    return text;
}

// The leading number of "7", "7/12" or "2004-05-01"; none for 0.
std::optional<std::uint32_t> LeadingNumber(const std::string& text) {
    // Examples: "7/12" gives 7, "2004-05-01" gives 2004. All-blank text gives npos, the loop reads
    // no digit and the result is none. At most 10 digits are read, so the value fits 64 bits
    // before the 32-bit check.
    std::size_t at = text.find_first_not_of(" \t");
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 10; ++at, ++digits)
        value = value * 10 + static_cast<unsigned>(text[at] - '0');
    if (digits == 0 || value == 0 || value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

bool ReadAudioTags(ByteSource& source, std::string_view fileName, const ReadLimits& limits,
                   AudioFacts& facts) {
    // Runs first so the text handlers are in place before any file is parsed.
    SetUpLibrary();
    LimitedSource limited(source, limits);
    try {
        // The stream is declared before the file so it is destroyed after it, as the file reads
        // through it. The false argument asks for no audio properties.
        SourceStream stream(limited, fileName);
        const TagLib::FileRef file(&stream, false);
        // A parse that ran into the limits is rejected even when the library produced a file.
        if (file.isNull() || limited.Refused()) return false;
        const TagLib::PropertyMap properties = file.file()->properties();
        // `facts` is reset only after the file opened within the limits, so fields this file lacks
        // come out empty or none.
        facts = AudioFacts{};
        facts.artist = Joined(properties, "ARTIST");
        facts.albumArtist = Joined(properties, "ALBUMARTIST");
        facts.album = Joined(properties, "ALBUM");
        facts.title = Joined(properties, "TITLE");
        facts.genre = Joined(properties, "GENRE");
        facts.track = LeadingNumber(Joined(properties, "TRACKNUMBER"));
        facts.disc = LeadingNumber(Joined(properties, "DISCNUMBER"));
        facts.year = LeadingNumber(Joined(properties, "DATE"));
        return true;
    } catch (...) {
        // The library does not throw by design; a bad allocation on a
        // hostile file must still not end the program.
        return false;
    }
}
