// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/photo_metadata.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <mutex>
#include <vector>

#include "files/metadata_text.h"

// The library's headers of this version use std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// The library's view of a ByteSource: reads and seeks within its bytes, and
// for the formats the library parses in memory (TIFF and most raw formats)
// a copy of the whole file. The library sizes some buffers by what a header
// claims, checked only against the file's size: so the file it sees ends
// where the limits end (a photo's metadata past the first 256 MiB is not read).
class SourceIo final : public Exiv2::BasicIo {
public:
    SourceIo(LimitedSource& source, std::uint64_t byteLimit)
        : source_(source),
          size_(static_cast<long>(std::min<std::uint64_t>(
              {source.Size(), byteLimit, static_cast<std::uint64_t>(LONG_MAX)}))) {}

    int open() override {
        position_ = 0;
        eof_ = false;
        error_ = false;
        return 0;
    }
    int close() override { return munmap(); }
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }

    Exiv2::DataBuf read(long count) override {
        // Never more than the file holds or the limits allow, whatever size a
        // damaged header claims.
        const long left = static_cast<long>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(size_ - std::min(position_, size_)), source_.BytesLeft()));
        const long wanted = std::clamp(count, 0L, left);
        Exiv2::DataBuf buffer(wanted);
        buffer.size_ = read(buffer.pData_, wanted);
        return buffer;
    }
    long read(Exiv2::byte* buffer, long count) override {
        if (count <= 0) return 0;
        if (position_ >= size_) {
            eof_ = true;
            return 0;
        }
        const std::size_t got = source_.ReadAt(static_cast<std::uint64_t>(position_), buffer,
                                               static_cast<std::size_t>(count));
        position_ += static_cast<long>(got);
        if (got < static_cast<std::size_t>(count)) eof_ = true;
        if (got == 0 && source_.Spent()) error_ = true;
        return static_cast<long>(got);
    }
    int getb() override {
        Exiv2::byte byte = 0;
        return read(&byte, 1) == 1 ? byte : EOF;
    }
    void transfer(Exiv2::BasicIo&) override { throw Exiv2::Error(Exiv2::kerFunctionNotSupported); }
    int seek(long offset, Position from) override {
        long base = 0;
        if (from == cur) base = position_;
        if (from == end) base = size_;
        if (source_.Spent() || offset > LONG_MAX - base || base + offset < 0 ||
            base + offset > size_) {
            eof_ = true;
            return 1;
        }
        position_ = base + offset;
        eof_ = false;
        return 0;
    }
    Exiv2::byte* mmap(bool writeable) override {
        if (writeable)
            throw Exiv2::Error(Exiv2::kerCallFailed, path(), "mmap", "beyond the limits");
        if (mapped_.size() != static_cast<std::size_t>(size_)) {
            mapped_.resize(static_cast<std::size_t>(size_));
            std::size_t done = 0;
            while (done < mapped_.size()) {
                const std::size_t got =
                    source_.ReadAt(done, mapped_.data() + done, mapped_.size() - done);
                if (got == 0) break;
                done += got;
            }
            if (done != mapped_.size()) {
                mapped_.clear();
                throw Exiv2::Error(Exiv2::kerCallFailed, path(), "mmap", "short read");
            }
        }
        return mapped_.empty() ? nullptr : mapped_.data();
    }
    int munmap() override {
        std::vector<Exiv2::byte>().swap(mapped_);
        return 0;
    }
    long tell() const override { return position_; }
    size_t size() const override { return static_cast<std::size_t>(size_); }
    bool isopen() const override { return true; }
    int error() const override { return error_ ? 1 : 0; }
    bool eof() const override { return eof_; }
    std::string path() const override { return "photo"; }

private:
    LimitedSource& source_;
    long size_;
    long position_ = 0;
    bool eof_ = false;
    bool error_ = false;
    std::vector<Exiv2::byte> mapped_;
};

void SetUpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Before any thread parses: the XMP toolkit is not thread-safe to set up.
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true);
    });
}

// The text of a metadatum, up to its first NUL.
std::string TextOf(const Exiv2::ExifData& exif, const Exiv2::Exifdatum& datum,
                   bool interpreted = false) {
    std::string text = interpreted ? datum.print(&exif) : datum.toString();
    text.resize(std::min(text.size(), text.find('\0')));
    return TextFromBytes(text);
}

std::optional<Rational> RationalOf(const Exiv2::Exifdatum& datum) {
    if (datum.count() == 0) return std::nullopt;
    const Exiv2::Rational value = datum.toRational(0);
    if (value.first < 0 || value.second <= 0) return std::nullopt;
    return Rational{static_cast<std::uint32_t>(value.first),
                    static_cast<std::uint32_t>(value.second)};
}

std::optional<std::uint32_t> NumberOf(const Exiv2::Exifdatum& datum) {
    if (datum.count() == 0) return std::nullopt;
    const long value = datum.toLong(0);
    if (value <= 0 || value > static_cast<long>(UINT32_MAX)) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The library's lookups by key compare texts for every metadatum, and its
// easy-access functions try many keys each: the standard places are taken in
// one pass by tag number, the others only for what is still missing.
struct Found {
    std::optional<std::uint32_t> pixelX, pixelY;
};

// The tags of the standard places: IFD0 ("Image") and the EXIF IFD ("Photo").
enum ExifTag : std::uint16_t {
    kMake = 0x010F,
    kModel = 0x0110,
    kOrientation = 0x0112,
    kDateTime = 0x0132,
    kExposureTime = 0x829A,
    kFNumber = 0x829D,
    kIsoSpeed = 0x8827,
    kDateTimeOriginal = 0x9003,
    kDateTimeDigitized = 0x9004,
    kFocalLength = 0x920A,
    kPixelX = 0xA002,
    kPixelY = 0xA003,
    kLensModel = 0xA434,
};
constexpr std::array<std::uint16_t, 13> kStandardTags = {
    kMake,    kModel,    kOrientation,      kDateTime,          kExposureTime,
    kFNumber, kIsoSpeed, kDateTimeOriginal, kDateTimeDigitized, kFocalLength,
    kPixelX,  kPixelY,   kLensModel};

void TakeFromImage(const Exiv2::ExifData& exif, const Exiv2::Exifdatum& datum, PhotoFacts& facts) {
    switch (datum.tag()) {
        case kDateTime:
            facts.dateTime = TextOf(exif, datum);
            break;
        case kMake:
            facts.make = TextOf(exif, datum);
            break;
        case kModel:
            facts.model = TextOf(exif, datum);
            break;
        case kOrientation:
            facts.orientation = NumberOf(datum);
            break;
        default:
            break;
    }
}

void TakeFromPhoto(const Exiv2::ExifData& exif, const Exiv2::Exifdatum& datum, PhotoFacts& facts,
                   Found& found) {
    switch (datum.tag()) {
        case kDateTimeOriginal:
            facts.dateTimeOriginal = TextOf(exif, datum);
            break;
        case kDateTimeDigitized:
            facts.dateTimeDigitized = TextOf(exif, datum);
            break;
        case kLensModel:
            facts.lens = TextOf(exif, datum);
            break;
        case kFNumber:
            facts.fNumber = RationalOf(datum);
            break;
        case kExposureTime:
            facts.exposureTime = RationalOf(datum);
            break;
        case kFocalLength:
            facts.focalLength = RationalOf(datum);
            break;
        case kIsoSpeed:
            facts.iso = NumberOf(datum);
            break;
        case kPixelX:
            found.pixelX = NumberOf(datum);
            break;
        case kPixelY:
            found.pixelY = NumberOf(datum);
            break;
        default:
            break;
    }
}

void TakeStandard(const Exiv2::ExifData& exif, PhotoFacts& facts, Found& found) {
    for (const Exiv2::Exifdatum& datum : exif) {
        // The tag number first: the group is a text, made anew for each ask.
        if (std::find(kStandardTags.begin(), kStandardTags.end(), datum.tag()) ==
            kStandardTags.end())
            continue;
        const std::string group = datum.groupName();
        if (group == "Image") TakeFromImage(exif, datum, facts);
        if (group == "Photo") TakeFromPhoto(exif, datum, facts, found);
    }
}

// What the library finds elsewhere (other IFDs, maker notes) for what is missing.
void TakeOthers(const Exiv2::ExifData& exif, PhotoFacts& facts) {
    const auto take = [&](Exiv2::ExifData::const_iterator found, auto&& use) {
        if (found != exif.end()) use(*found);
    };
    if (facts.make.empty())
        take(Exiv2::make(exif), [&](const Exiv2::Exifdatum& d) { facts.make = TextOf(exif, d); });
    if (facts.model.empty())
        take(Exiv2::model(exif), [&](const Exiv2::Exifdatum& d) { facts.model = TextOf(exif, d); });
    if (facts.lens.empty())
        take(Exiv2::lensName(exif),
             [&](const Exiv2::Exifdatum& d) { facts.lens = TextOf(exif, d, true); });
    if (!facts.fNumber)
        take(Exiv2::fNumber(exif),
             [&](const Exiv2::Exifdatum& d) { facts.fNumber = RationalOf(d); });
    if (!facts.exposureTime)
        take(Exiv2::exposureTime(exif),
             [&](const Exiv2::Exifdatum& d) { facts.exposureTime = RationalOf(d); });
    if (!facts.focalLength)
        take(Exiv2::focalLength(exif),
             [&](const Exiv2::Exifdatum& d) { facts.focalLength = RationalOf(d); });
    if (!facts.iso)
        take(Exiv2::isoSpeed(exif), [&](const Exiv2::Exifdatum& d) { facts.iso = NumberOf(d); });
}

void Collect(const Exiv2::Image& image, PhotoFacts& facts) {
    const Exiv2::ExifData& exif = image.exifData();
    Found found;
    TakeStandard(exif, facts, found);
    if (!exif.empty()) TakeOthers(exif, facts);
    if (facts.orientation && *facts.orientation > 8) facts.orientation.reset();
    facts.width =
        image.pixelWidth() > 0 ? std::optional<std::uint32_t>(image.pixelWidth()) : found.pixelX;
    facts.height =
        image.pixelHeight() > 0 ? std::optional<std::uint32_t>(image.pixelHeight()) : found.pixelY;
}

}  // namespace

bool ReadPhotoMetadata(ByteSource& source, const ReadLimits& limits, PhotoFacts& facts) {
    SetUpLibrary();
    LimitedSource limited(source, limits);
    try {
        Exiv2::BasicIo::AutoPtr io(new SourceIo(limited, limits.bytes));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (image.get() == nullptr) return false;
        image->readMetadata();
        if (limited.Refused()) return false;
        facts = PhotoFacts{};
        Collect(*image, facts);
        return true;
    } catch (...) {
        // The library reports damaged files by throwing, and may also throw
        // standard exceptions (a bad allocation, a range) on hostile ones.
        return false;
    }
}

#pragma GCC diagnostic pop
