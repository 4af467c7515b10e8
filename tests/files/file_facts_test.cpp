// SPDX-License-Identifier: GPL-3.0-or-later
// The file tags over real files: photos and songs made by Debian's tools,
// each value checked against what the tool wrote; damaged, hostile and slow
// files handled without a crash, a hang or a flood of memory.
#include "files/file_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/expand_prototype.h"
#include "files/audio_tags.h"
#include "files/photo_metadata.h"
#include "support/temp_folder.h"
#include "support/test_media.h"

namespace {

struct TagCase {
    std::string prototype, expected;
};

// Returns the whole file as bytes. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    // The temporary stream truncates the file, and it flushes and closes at the end of the
    // statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class FileFactsTest : public ::testing::Test {
protected:
    // The expansion of `prototype` for the file at `path`, through `facts_`.
    std::string Expand(const std::string& prototype, const std::string& path) {
        const std::filesystem::path file(path);
        // FactsOf takes the folder with a trailing separator and the bare name, and the expansion
        // gets the file name as well as the facts.
        const auto facts =
            facts_.FactsOf(file.parent_path().string() + "/", file.filename().string());
        TemplateContext context;
        return ExpandPrototype(prototype, context, file.filename().string(), facts.get());
    }
    void ExpectAll(const std::string& path, const std::vector<TagCase>& cases) {
        for (const TagCase& c : cases) EXPECT_EQ(Expand(c.prototype, path), c.expected) << path;
    }

    TempFolder folder_;
    DiskFileFacts facts_;
};

// exiftool arguments for MakePhoto. The # after Orientation makes exiftool write the number 6, not
// its description.
const std::vector<std::string> kCameraSettings = {
    "-DateTimeOriginal=2005:03:09 14:05:09",
    "-Make=Brand X",
    "-Model=Model/7 Pro",
    "-LensModel=24-70mm F2.8",
    "-ISO=400",
    "-FNumber=2.8",
    "-ExposureTime=1/250",
    "-FocalLength=35",
    "-Orientation#=6",
};

// 9 March 2005 was a Wednesday. The slash of "Model/7 Pro" and of "1/250" becomes a space and a
// dash, and the 64x48 size comes from the image itself.
const std::vector<TagCase> kCameraTags = {
    {"${exif;date;%Y}-${exif;date;%m}-${exif;date;%d} ${exif;date;%H}.${exif;date;%M}",
     "2005-03-09 14.05"},
    {"${exif;date;%A;up}", "WEDNESDAY"},
    {"${exif;make}", "Brand X"},
    {"${exif;model;low}", "model 7 pro"},
    {"${exif;lens}", "24-70mm F2.8"},
    {"ISO${exif;iso} f${exif;fnumber} ${exif;exposure}s ${exif;focal}mm",
     "ISO400 f2.8 1-250s 35mm"},
    {"${exif;width}x${exif;height} ${exif;orientation}", "64x48 6"},
};

TEST_F(FileFactsTest, PhotoMetadataOfEveryFormat) {
    // libexiv2 0.27 finds no EXIF in the HEIF files ImageMagick and exiftool
    // make (a grid image), so HEIF is not among them.
    for (const char* name : {"a.jpg", "b.tif", "c.png", "d.webp"}) {
        const std::string path = folder_.PathOf(name);
        ASSERT_TRUE(MakePhoto(path, kCameraSettings)) << name;
        // What exiftool reads back is what the tag must give.
        ASSERT_EQ(ToolOutput({"exiftool", "-s3", "-Make", path}), "Brand X") << name;
        ExpectAll(path, kCameraTags);
    }
}

TEST_F(FileFactsTest, PhotoDatesFallBackInTurn) {
    const std::string digitized = folder_.PathOf("digitized.jpg");
    // Without DateTimeOriginal, the year comes from CreateDate, and without both, from ModifyDate.
    ASSERT_TRUE(MakePhoto(digitized,
                          {"-CreateDate=2006:04:10 01:02:03", "-ModifyDate=2007:05:11 02:03:04"}));
    EXPECT_EQ(Expand("${exif;date;%Y}", digitized), "2006");
    const std::string modified = folder_.PathOf("modified.jpg");
    ASSERT_TRUE(MakePhoto(modified, {"-ModifyDate=2007:05:11 02:03:04"}));
    EXPECT_EQ(Expand("${exif;date;%Y-%m}", modified), "${error}");
    EXPECT_EQ(Expand("${exif;date;%Y}", modified), "2007");
}

TEST_F(FileFactsTest, MissingMetadataCannotBeEvaluated) {
    const std::string plain = folder_.PathOf("plain.jpg");
    ASSERT_TRUE(MakePhoto(plain, {}));
    // Absent fields cannot be expanded, but the width is still read from the image.
    ExpectAll(plain, {
                         {"${exif;date;%Y}", "${error}"},
                         {"${exif;make}", "${error}"},
                         {"${exif;fnumber}", "${error}"},
                         {"${exif;width}", "64"},
                     });
    const std::string text = folder_.File("not a photo.jpg", "just text");
    // A text file named .jpg gives neither photo nor audio facts, and a missing file gives none at
    // all.
    EXPECT_EQ(Expand("${exif;width}", text), "${error}");
    EXPECT_EQ(Expand("${tag;artist}", text), "${error}");
    EXPECT_EQ(Expand("${exif;make}", folder_.PathOf("gone.jpg")), "${error}");
}

TEST_F(FileFactsTest, FileTimes) {
    const std::string path = folder_.File("dated.txt");
    // touch -m sets only the modification time that the mtime tag formats.
    ASSERT_EQ(RunTool({"touch", "-m", "-d", "2005-03-09 14:05:09", path}), 0);
    EXPECT_EQ(
        Expand("${mtime;%Y}-${mtime;%m}-${mtime;%d} ${mtime;%H}-${mtime;%M}-${mtime;%S}", path),
        "2005-03-09 14-05-09");
    EXPECT_EQ(Expand("${mtime;%B;up} ${mtime;%a}", path), "MARCH Wed");

    // The birth time is what coreutils' stat reads, or none on a file system
    // that keeps none.
    const std::string born = ToolOutput({"stat", "-c", "%W", path});
    // stat prints 0 or "-" for a birth time the file system does not keep.
    if (born == "0" || born == "-") {
        EXPECT_EQ(Expand("${btime;%Y}", path), "${error}");
    } else {
        // date formats the same birth time in the same local zone, so year, day of year and hour
        // must agree.
        const std::string year = ToolOutput({"date", "-d", "@" + born, "+%Y %j %H"});
        EXPECT_EQ(Expand("${btime;%Y} ${btime;%j} ${btime;%H}", path), year);
    }
    EXPECT_EQ(Expand("${mtime;%Y}", folder_.PathOf("gone.txt")), "${error}");
}

TEST_F(FileFactsTest, AudioTagsOfEveryFormat) {
    // id3v2 writes ID3v2.3 frames in Latin-1: "\xF6" is an ö there.
    const std::string mp3 = folder_.PathOf("a.mp3");
    ASSERT_TRUE(MakeSilentSong(mp3));
    ASSERT_EQ(
        RunTool({"id3v2", "-a", "Bj\xF6rk", "-A", "Homogenic", "-t", "Joga", "-T", "7/12", "-y",
                 "1997", "-g", "Rock", "--TPE2", "Various Artists", "--TPOS", "2/3", mp3}),
        0);
    // One expectation for four formats. "7/12" gives 7, and the width 2 pads it to 07. Disc "2/3"
    // gives 02, and FLAC's "1997-09-22" gives the year 1997.
    const std::vector<TagCase> expected = {
        {"${tag;artist}", "Björk"},
        {"${tag;artist;up}", "BJÖRK"},
        {"${tag;album} - ${tag;title}", "Homogenic - Joga"},
        {"${tag;track} ${tag;track;2} ${tag;disc;2}", "7 07 02"},
        {"${tag;year} ${tag;genre}", "1997 Rock"},
        {"${tag;albumartist}", "Various Artists"},
    };
    ExpectAll(mp3, expected);

    const std::string flac = folder_.PathOf("b.flac");
    ASSERT_TRUE(MakeSilentSong(flac));
    ASSERT_EQ(RunTool({"metaflac", "--set-tag=ARTIST=Björk", "--set-tag=ALBUM=Homogenic",
                       "--set-tag=TITLE=Joga", "--set-tag=TRACKNUMBER=7",
                       "--set-tag=DISCNUMBER=2/3", "--set-tag=DATE=1997-09-22",
                       "--set-tag=GENRE=Rock", "--set-tag=ALBUMARTIST=Various Artists", flac}),
              0);
    ExpectAll(flac, expected);

    const std::string ogg = folder_.PathOf("c.ogg");
    ASSERT_TRUE(MakeSilentSong(ogg));
    // TRACKNUMBER=07 must still come out as 7 and as 07.
    ASSERT_EQ(RunTool({"vorbiscomment", "-w", "-t", "ARTIST=Björk", "-t", "ALBUM=Homogenic", "-t",
                       "TITLE=Joga", "-t", "TRACKNUMBER=07", "-t", "DISCNUMBER=2", "-t",
                       "DATE=1997", "-t", "GENRE=Rock", "-t", "ALBUMARTIST=Various Artists", ogg}),
              0);
    ExpectAll(ogg, expected);

    const std::string opus = folder_.PathOf("d.opus");
    // In the script, $1 is the opus path, because the word after the script becomes $0. It encodes
    // 4000 zero bytes of 16-bit mono audio at 8000 Hz: 2000 samples, a quarter of a second.
    ASSERT_EQ(RunTool({"sh", "-c",
                       "head -c 4000 /dev/zero > \"$1.raw\" && opusenc --quiet --raw "
                       "--raw-bits 16 --raw-rate 8000 --raw-chan 1 --artist Björk --album "
                       "Homogenic --title Joga --date 1997 --genre Rock --comment TRACKNUMBER=7 "
                       "--comment DISCNUMBER=2 --comment 'ALBUMARTIST=Various Artists' "
                       "\"$1.raw\" \"$1\"",
                       "sh", opus}),
              0);
    ExpectAll(opus, expected);
}

TEST_F(FileFactsTest, EightBitTextIsUtf8WhenItCanBe) {
    // ID3v1 has no encoding: UTF-8 bytes are read as UTF-8, others as Latin-1.
    const std::string latin1 = folder_.PathOf("latin1.mp3");
    ASSERT_TRUE(MakeSilentSong(latin1));
    // With -1, id3v2 writes only an ID3v1 tag, here holding the Latin-1 bytes of Café and Crème.
    ASSERT_EQ(RunTool({"id3v2", "-1", "-a", "Caf\xE9", "-t", "Cr\xE8me", latin1}), 0);
    EXPECT_EQ(Expand("${tag;artist} ${tag;title}", latin1), "Café Crème");

    std::string bytes = ReadAll(latin1);
    // An ID3v1 tag is the last 128 bytes of the file and begins with TAG.
    const std::size_t tag = bytes.size() - 128;
    ASSERT_EQ(bytes.substr(tag, 3), "TAG");
    const std::string utf8 = "Café";
    // The 30-byte title follows TAG, so the artist field starts at offset 33. The five UTF-8 bytes
    // cover the four Latin-1 bytes and one NUL of padding.
    bytes.replace(tag + 33, utf8.size(), utf8);  // the artist field
    const std::string edited = folder_.PathOf("utf8.mp3");
    WriteAll(edited, bytes);
    EXPECT_EQ(Expand("${tag;artist}", edited), "Café");
}

TEST_F(FileFactsTest, HostileTagValues) {
    const std::string flac = folder_.PathOf("hostile.flac");
    ASSERT_TRUE(MakeSilentSong(flac));
    ASSERT_EQ(RunTool({"metaflac", "--set-tag=ARTIST=AC/DC\nand\tfriends\r",
                       "--set-tag=ALBUM=  ../../etc/passwd  ", "--set-tag=GENRE=   ", flac}),
              0);
    // Slashes and control characters become spaces, and the ends are trimmed. A value of only
    // blanks counts as missing.
    ExpectAll(flac, {
                        {"${tag;artist}", "AC DC and friends"},
                        {"${tag;album}", ".. .. etc passwd"},
                        {"${tag;genre}", "${error}"},
                    });

    // A title of a megabyte (metaflac refuses one; vorbiscomment takes it).
    const std::string ogg = folder_.PathOf("huge.ogg");
    ASSERT_TRUE(MakeSilentSong(ogg));
    const std::string comments =
        folder_.File("comments.txt", "TITLE=" + std::string(1 << 20, 'x') + "\nARTIST=a\n");
    ASSERT_EQ(RunTool({"vorbiscomment", "-w", "-c", comments, ogg}), 0);
    const std::string title = Expand("${tag;title}", ogg);
    // A one-mebibyte title is cut to a length between 255 and 1024 characters, all still x.
    EXPECT_GE(title.size(), 255u);
    EXPECT_LE(title.size(), 1024u);
    EXPECT_EQ(title, std::string(title.size(), 'x'));

    // An ID3v2.4 text frame may hold several values split by NUL bytes.
    const std::string mp3 = folder_.PathOf("nul.mp3");
    ASSERT_TRUE(MakeSilentSong(mp3));
    // Encoding byte 3 marks UTF-8, followed by two values split by a NUL.
    std::string frame = std::string("\x03", 1) + std::string("One\0Two", 7);
    // "ID3", version 2.4.0 and no flags.
    std::string tag = "ID3" + std::string("\x04\x00\x00", 3);
    // The tag size counts the 10-byte frame header plus the 8-byte body: 18. It fits in the last
    // of the four size bytes, so the 7-bit size encoding does not change it.
    const std::size_t size = 10 + frame.size();
    tag += std::string{0, 0, 0, static_cast<char>(size)};
    // Frame header: the ID, a four-byte size of 8 and two flag bytes.
    tag += "TPE1" + std::string{0, 0, 0, static_cast<char>(frame.size()), 0, 0} + frame;
    WriteAll(mp3, tag + ReadAll(mp3));
    const std::string artist = Expand("${tag;artist}", mp3);
    EXPECT_EQ(artist.find('\0'), std::string::npos);
    // The values are joined by ", ", and no NUL survives.
    EXPECT_EQ(artist, "One, Two");
}

TEST_F(FileFactsTest, EachFileIsReadOnceUntilItChangesOrIsForgotten) {
    const std::string photo = folder_.PathOf("p.jpg");
    ASSERT_TRUE(MakePhoto(photo, {"-Make=Brand X", "-Model=M1"}));
    EXPECT_EQ(Expand("${exif;make} ${exif;model}", photo), "Brand X M1");
    EXPECT_EQ(Expand("${exif;make}", photo), "Brand X");
    // Two expansions of one unchanged photo read its metadata once and read no audio tags.
    EXPECT_EQ(facts_.PhotoReads(), 1u);
    EXPECT_EQ(facts_.AudioReads(), 0u);
    // Tags that need no metadata read none.
    EXPECT_EQ(Expand("${id}-${mtime;%Y}", photo).substr(0, 2), "p-");
    EXPECT_EQ(facts_.PhotoReads(), 1u);

    ASSERT_TRUE(MakePhoto(photo, {"-Make=Brand Y"}));
    // The new modification time marks the file as changed, so the next expansion reads it again.
    ASSERT_EQ(RunTool({"touch", "-m", "-d", "2001-01-01", photo}), 0);
    EXPECT_EQ(Expand("${exif;make}", photo), "Brand Y");
    EXPECT_EQ(facts_.PhotoReads(), 2u);
    // After Forget, even an unchanged file is read again.
    facts_.Forget();
    EXPECT_EQ(Expand("${exif;make}", photo), "Brand Y");
    EXPECT_EQ(facts_.PhotoReads(), 3u);
}

// Every way of damaging a file: cut short at many lengths, and bits flipped.
std::vector<std::string> Damaged(const std::string& bytes) {
    std::vector<std::string> damaged;
    // Cuts grow by about a quarter each time: 0, 1, 2, 3, 4, 6, 8, 11, 14, 18 and so on. This
    // keeps the count small for large files.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 4)
        damaged.push_back(bytes.substr(0, cut));
    // For each of four strides, one copy has a single bit flipped in every stride-th byte, the bit
    // chosen by position modulo 8. Another copy has every stride-th byte set to 0xFF.
    for (std::size_t step : {7u, 61u, 251u, 1021u}) {
        std::string flipped = bytes;
        for (std::size_t at = step / 2; at < flipped.size(); at += step)
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        damaged.push_back(flipped);
        std::string zeroed = bytes;
        for (std::size_t at = step; at < zeroed.size(); at += step) zeroed[at] = '\xFF';
        damaged.push_back(zeroed);
    }
    return damaged;
}

TEST_F(FileFactsTest, DamagedFilesNeverCrashTheReaders) {
    std::vector<std::string> photos, songs;
    for (const char* name : {"a.jpg", "b.tif", "c.png", "d.webp"}) {
        ASSERT_TRUE(MakePhoto(folder_.PathOf(name), kCameraSettings)) << name;
        photos.push_back(folder_.PathOf(name));
    }
    for (const char* name : {"a.mp3", "b.flac", "c.ogg", "d.opus"}) {
        ASSERT_TRUE(MakeSilentSong(folder_.PathOf(name))) << name;
        songs.push_back(folder_.PathOf(name));
    }
    // The opus file keeps no tags, while the other three get an artist.
    ASSERT_EQ(RunTool({"id3v2", "-a", "Artist", "-t", "Title", songs[0]}), 0);
    ASSERT_EQ(RunTool({"metaflac", "--set-tag=ARTIST=Artist", songs[1]}), 0);
    ASSERT_EQ(RunTool({"vorbiscomment", "-w", "-t", "ARTIST=Artist", songs[2]}), 0);
    const ReadLimits limits;
    for (const std::string& path : photos) {
        // The results are ignored. The test passes as long as no damaged copy crashes or hangs a
        // reader.
        for (const std::string& bytes : Damaged(ReadAll(path))) {
            MemorySource source(bytes);
            PhotoFacts photo;
            ReadPhotoMetadata(source, limits, photo);
        }
    }
    for (const std::string& path : songs) {
        const std::string name = std::filesystem::path(path).filename();
        for (const std::string& bytes : Damaged(ReadAll(path))) {
            MemorySource source(bytes);
            AudioFacts audio;
            ReadAudioTags(source, name, limits, audio);
        }
    }
}

// A TIFF whose first directory names itself as the next one, alone and
// inside a JPEG's EXIF segment.
std::string LoopingTiff() {
    // "II" selects little-endian order, then comes 42, then the first directory's offset, 8.
    std::string tiff = std::string("II*\0\x08\0\0\0", 8);
    tiff += std::string("\x01\0", 2);  // one entry
    // Tag 0x010F (Make), type 2 (ASCII), count 4. The four bytes ABC and NUL fit in the entry
    // itself.
    tiff += std::string(
        "\x0F\x01\x02\0\x04\0\0\0"
        "ABC\0",
        12);                               // Make, ASCII
    tiff += std::string("\x08\0\0\0", 4);  // next: itself
    return tiff;
}

TEST_F(FileFactsTest, ExifLoopsEnd) {
    const std::string tiff = LoopingTiff();
    const std::string exif = "Exif" + std::string(2, '\0') + tiff;
    // An APP1 length counts its own two bytes: 2 + 6 + 26 = 34, which fits in the low byte.
    const auto length = static_cast<unsigned char>(exif.size() + 2);
    // Start of image, APP1 with high length byte 0, the segment, then end of image.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE1\0", 5) + static_cast<char>(length) +
                             exif + std::string("\xFF\xD9", 2);
    const ReadLimits limits;
    for (const std::string& bytes : {tiff, jpeg}) {
        MemorySource source(bytes);
        PhotoFacts photo;
        const auto start = std::chrono::steady_clock::now();
        ReadPhotoMetadata(source, limits, photo);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

// Bytes that come slowly, as from a stalled network share.
class SlowSource final : public ByteSource {
public:
    // bytes_ is declared before memory_, so it is built first and memory_ is made from it.
    explicit SlowSource(std::string bytes) : bytes_(std::move(bytes)), memory_(bytes_) {}
    std::uint64_t Size() const override { return memory_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        // Each read costs 2 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++reads;
        return memory_.ReadAt(offset, buffer, count);
    }
    int reads = 0;

private:
    std::string bytes_;
    MemorySource memory_;
};

TEST_F(FileFactsTest, AReaderThatTakesTooLongIsStopped) {
    // A PNG of many small text chunks, and a FLAC of many padding blocks:
    // read slowly, either takes many seconds without a limit.
    std::string png = std::string("\x89PNG\r\n\x1A\n", 8);
    // An IHDR chunk of length 13 for a 1x1 image, with its CRC.
    const std::string header("\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xDE", 25);
    png += header;
    // 5000 tEXt chunks of one byte each, 13 bytes apiece. At 2 ms a read, one read per chunk alone
    // would take 10 seconds.
    for (int i = 0; i < 5000; ++i) png += std::string("\0\0\0\x01tEXtx\0\0\0\0", 13);
    // fLaC, then a STREAMINFO block header of length 34 and 34 zero bytes.
    std::string flac = "fLaC" + std::string("\0\0\0\x22", 4) + std::string(34, '\0');
    // 5000 padding blocks of one byte each, then a zero-length one with the last-block flag.
    for (int i = 0; i < 5000; ++i) flac += std::string("\x01\0\0\x01\0", 5);
    flac += std::string("\x81\0\0\0", 4);

    ReadLimits limits;
    limits.time = std::chrono::milliseconds(200);
    const auto start = std::chrono::steady_clock::now();
    SlowSource slowPhoto(png);
    PhotoFacts photo;
    // A reader stopped by the 200 ms limit returns false.
    EXPECT_FALSE(ReadPhotoMetadata(slowPhoto, limits, photo));
    SlowSource slowSong(flac);
    AudioFacts audio;
    EXPECT_FALSE(ReadAudioTags(slowSong, "slow.flac", limits, audio));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // More than twenty reads show that both readers worked on the slow source before stopping.
    EXPECT_GT(slowPhoto.reads + slowSong.reads, 20);
}

TEST_F(FileFactsTest, SizesThatDamagedHeadersClaimAreNotAllocated) {
    // A PNG chunk and an ID3v2 tag that claim far more than the file holds.
    std::string png = std::string("\x89PNG\r\n\x1A\n", 8);
    // A chunk of length 0x7FFFFFF0, about 2 GiB, followed by only 64 bytes.
    png += std::string("\x7F\xFF\xFF\xF0iTXt", 8) + std::string(64, 'a');
    // Four size bytes of 0x7F at seven bits each claim 2^28 − 1 bytes, about 256 MiB, against 64
    // present.
    std::string mp3 = "ID3" + std::string("\x03\0\0\x7F\x7F\x7F\x7F", 7) + std::string(64, 'b');
    ReadLimits limits;
    limits.bytes = 1 << 20;
    MemorySource photoBytes(png);
    PhotoFacts photo;
    EXPECT_FALSE(ReadPhotoMetadata(photoBytes, limits, photo));
    MemorySource songBytes(mp3);
    AudioFacts audio;
    ReadAudioTags(songBytes, "big.mp3", limits, audio);
    // The claimed size must not be allocated, and no artist is found.
    EXPECT_TRUE(audio.artist.empty());
}

// Eight gibibytes that hold `head` and then zeros, without holding them.
class HugeSource final : public ByteSource {
public:
    explicit HugeSource(std::string head) : head_(std::move(head)) {}
    std::uint64_t Size() const override { return std::uint64_t{8} << 30; }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        // Keeps the largest count asked for, so the test can bound the readers' buffers.
        largestRead = std::max(largestRead, count);
        // Limits the count to the bytes left before the end of the eight gibibytes.
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, Size() - offset));
        for (std::size_t i = 0; i < count; ++i)
            buffer[i] =
                offset + i < head_.size() ? static_cast<std::uint8_t>(head_[offset + i]) : 0;
        return count;
    }
    std::size_t largestRead = 0;

private:
    std::string head_;
};

TEST_F(FileFactsTest, AHugeFileIsReadNoFurtherThanTheLimits) {
    ReadLimits limits;
    limits.bytes = 1 << 20;
    HugeSource png(std::string("\x89PNG\r\n\x1A\n", 8) + std::string("\x7F\xFF\xFF\xF0iTXt", 8));
    PhotoFacts photo;
    EXPECT_FALSE(ReadPhotoMetadata(png, limits, photo));
    // No single read asks for more than the byte limit.
    EXPECT_LE(png.largestRead, limits.bytes);
    HugeSource mp3("ID3" + std::string("\x03\0\0\x7F\x7F\x7F\x7F", 7));
    AudioFacts audio;
    ReadAudioTags(mp3, "huge.mp3", limits, audio);
    EXPECT_LE(mp3.largestRead, limits.bytes);
}

}  // namespace
