// SPDX-License-Identifier: GPL-3.0-or-later
// What the file tags ("mtime", "btime", "exif", "tag") know of a row's file.
// The engine only asks; the program answers from the file on disk, tests from
// values of their own.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// An unsigned fraction, as photo metadata stores apertures and exposures.
struct Rational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
};

// The photo metadata the "exif" tag reads. Texts are UTF-8 as read (empty:
// missing); dates as the metadata writes them, "YYYY:MM:DD HH:MM:SS".
struct PhotoFacts {
    std::string dateTimeOriginal;
    std::string dateTimeDigitized;
    std::string dateTime;
    std::string make;
    std::string model;
    std::string lens;
    std::optional<Rational> fNumber;
    std::optional<Rational> exposureTime;  // seconds
    std::optional<Rational> focalLength;   // millimetres
    std::optional<std::uint32_t> iso;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<std::uint32_t> orientation;
};

// The audio tags the "tag" tag reads. Texts are UTF-8 (empty: missing).
struct AudioFacts {
    std::string artist;
    std::string albumArtist;
    std::string album;
    std::string title;
    std::string genre;
    std::optional<std::uint32_t> track;
    std::optional<std::uint32_t> disc;
    std::optional<std::uint32_t> year;
};

// The facts of one file, each learnt on first use.
class FileFacts {
public:
    virtual ~FileFacts() = default;
    // The local time of the file's last modification, or of its birth;
    // false when it cannot be known (no file, a file system without birth
    // times).
    virtual bool ModificationTime(std::tm& local) = 0;
    virtual bool BirthTime(std::tm& local) = 0;
    // The file's photo metadata or audio tags; nullptr when it holds none
    // that can be read.
    virtual const PhotoFacts* Photo() = 0;
    virtual const AudioFacts* Audio() = 0;
};
