// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_tags.h"

#include <array>
#include <cstdint>

#include "engine/case_words.h"
#include "engine/text_utils.h"
#include "engine/time_tag.h"

namespace {

// The optional case word at `at`, which must be the last token; checked
// before the file is read.
bool OptionalCaseWordEnds(const Tokens& tokens, std::size_t at) {
    // True when no token is left at `at`, or exactly one is left and it is a case word. For
    // ${exif;make;up}, size 3 and `at` 2 pass; a fourth token rejects the tag.
    return tokens.size() == at || (tokens.size() == at + 1 && IsCaseWord(tokens[at]));
}

// A cleaned text value with the tag's optional case word at `at` applied.
TagResult TextValue(std::string_view raw, const Tokens& tokens, std::size_t at) {
    std::string value = CleanedTagValue(raw);
    // A value that cleans down to nothing, such as one made only of control characters and blanks,
    // gives no result rather than an empty part of the name.
    if (value.empty()) return std::nullopt;
    // ApplyCaseWord's result can be ignored here, because OptionalCaseWordEnds has already
    // accepted tokens[at] as a case word.
    if (tokens.size() > at) ApplyCaseWord(tokens[at], value);
    return value;
}

std::string Decimal(std::uint32_t number, std::size_t width = 0) {
    std::string digits = std::to_string(number);
    // Pads on the left with zeros only. Decimal(7, 2) gives "07", and 123 with width 2 stays
    // "123". A width of 0 never pads.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// 2024 and 2000 are leap years; 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs a month from 1 to 12. ParseMetadataDate checks the month range before it calls this,
    // so the index never leaves the table.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
long long DaysSinceEpoch(int year, int month, int day) {
    // Counts years from March, so the leap day is the last day of its year. January and February
    // belong to the year before.
    const long long y = year - (month <= 2 ? 1 : 0);
    const long long era = y / 400;
    const long long yearOfEra = y - era * 400;
    // The day within the March-based year: March 1 gives (0+2)/5 = 0, and January 1 gives
    // (153*10+2)/5 = 306.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01: y=1969, era=4, yearOfEra=369, dayOfYear=306, dayOfEra=135080, and
    // 4*146097+135080-719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// Reads `count` digits at `at`, advancing it.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    // Fails when fewer than `count` characters remain, and leaves `at` where it was.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        // A non-digit fails without advancing `at`. `value` may then hold the digits read so far.
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // `at` moves only after all `count` digits are read.
    at += count;
    return true;
}

bool ReadSeparator(std::string_view text, std::size_t& at, std::string_view allowed) {
    // Takes exactly one character from `allowed`; the end of the text fails.
    if (at >= text.size() || allowed.find(text[at]) == std::string_view::npos) return false;
    ++at;
    return true;
}

// The photo's date: the first of its three dates that can be read.
bool PhotoDate(const PhotoFacts& photo, std::tm& time) {
    // The original date is tried first, then the digitized date, then the plain date. An unset or
    // unreadable one, such as "0000:00:00 00:00:00", falls through to the next.
    for (const std::string* date :
         {&photo.dateTimeOriginal, &photo.dateTimeDigitized, &photo.dateTime}) {
        if (ParseMetadataDate(TrimmedView(*date), time)) return true;
    }
    return false;
}

TagResult ExifNumber(std::string_view key, const PhotoFacts& photo) {
    std::string text;
    // Each number key needs its optional value to be set; an absent value gives nothing, never
    // "0".
    if (key == "iso" && photo.iso) return Decimal(*photo.iso);
    if (key == "width" && photo.width) return Decimal(*photo.width);
    if (key == "height" && photo.height) return Decimal(*photo.height);
    if (key == "orientation" && photo.orientation) return Decimal(*photo.orientation);
    // FormatTenths writes `text` only when it succeeds, so a zero denominator gives nothing.
    if (key == "fnumber" && photo.fNumber && FormatTenths(*photo.fNumber, text)) return text;
    if (key == "focal" && photo.focalLength && FormatTenths(*photo.focalLength, text)) return text;
    if (key == "exposure" && photo.exposureTime && FormatExposure(*photo.exposureTime, text))
        return text;
    return std::nullopt;
}

const std::string& ExifText(std::string_view key, const PhotoFacts& photo) {
    // Any key other than make or model gives the lens. Callers check IsExifTextKey first.
    if (key == "make") return photo.make;
    if (key == "model") return photo.model;
    return photo.lens;
}

bool IsExifTextKey(std::string_view key) {
    return key == "make" || key == "model" || key == "lens";
}

bool IsExifNumberKey(std::string_view key) {
    return key == "iso" || key == "width" || key == "height" || key == "orientation" ||
           key == "fnumber" || key == "focal" || key == "exposure";
}

const std::string* AudioText(std::string_view key, const AudioFacts& audio) {
    // nullptr for any other key. ExpandAudioTag uses this to tell keys apart before it reads the
    // file.
    if (key == "artist") return &audio.artist;
    if (key == "albumartist") return &audio.albumArtist;
    if (key == "album") return &audio.album;
    if (key == "title") return &audio.title;
    if (key == "genre") return &audio.genre;
    return nullptr;
}

const std::optional<std::uint32_t>* AudioNumber(std::string_view key, const AudioFacts& audio) {
    // Points into `audio`, so the returned pointer is only valid while that object lives.
    if (key == "track") return &audio.track;
    if (key == "disc") return &audio.disc;
    if (key == "year") return &audio.year;
    return nullptr;
}

}  // namespace

TagResult ExpandFileTimeTag(const Tokens& tokens, FileFacts* facts) {
    // The tokens are checked before the facts are looked at.
    if (!IsTimeTagShape(tokens, 1) || facts == nullptr) return std::nullopt;
    std::tm time{};
    // Only "btime" selects the birth time; every other first token reads the modification time.
    const bool known =
        tokens[0] == "btime" ? facts->BirthTime(time) : facts->ModificationTime(time);
    // A time the file facts cannot give yields nothing.
    if (!known) return std::nullopt;
    return FormatTimeTag(time, tokens, 1);
}

TagResult ExpandExifTag(const Tokens& tokens, FileFacts* facts) {
    if (tokens.size() < 2 || facts == nullptr) return std::nullopt;
    const std::string_view key = tokens[1];
    if (key == "date") {
        // The conversion tokens of the date key start at index 2, one later than for mtime and
        // btime.
        if (!IsTimeTagShape(tokens, 2)) return std::nullopt;
        const PhotoFacts* photo = facts->Photo();
        std::tm time{};
        if (photo == nullptr || !PhotoDate(*photo, time)) return std::nullopt;
        return FormatTimeTag(time, tokens, 2);
    }
    const bool number = IsExifNumberKey(key);
    // The key and any trailing tokens are checked before Photo() is called. A case word after a
    // number key is accepted and leaves the digits unchanged.
    if ((!number && !IsExifTextKey(key)) || !OptionalCaseWordEnds(tokens, 2)) return std::nullopt;
    const PhotoFacts* photo = facts->Photo();
    if (photo == nullptr) return std::nullopt;
    if (number) return ExifNumber(key, *photo);
    return TextValue(ExifText(key, *photo), tokens, 2);
}

TagResult ExpandAudioTag(const Tokens& tokens, FileFacts* facts) {
    if (tokens.size() < 2 || facts == nullptr) return std::nullopt;
    const std::string_view key = tokens[1];
    // This empty AudioFacts only classifies the key, by whether a lookup returns a pointer, so a
    // bad key fails before Audio() is asked.
    const AudioFacts none;
    const bool number = AudioNumber(key, none) != nullptr;
    if (!number && AudioText(key, none) == nullptr) return std::nullopt;
    std::size_t next = 2;
    std::size_t width = 0;
    // For track and disc, a token at 2 that is not a case word is the width. ${tag;track;2;up}
    // gives width 2 and then the case word at 3.
    if ((key == "track" || key == "disc") && tokens.size() > next && !IsCaseWord(tokens[next])) {
        if (!ReadNumberWidth(tokens[next], width)) return std::nullopt;
        ++next;
    }
    if (!OptionalCaseWordEnds(tokens, next)) return std::nullopt;
    const AudioFacts* audio = facts->Audio();
    if (audio == nullptr) return std::nullopt;
    // The text lookup cannot be null here, because the key already passed the classification.
    if (!number) return TextValue(*AudioText(key, *audio), tokens, next);
    const std::optional<std::uint32_t>& value = *AudioNumber(key, *audio);
    // An unset track, disc or year gives nothing.
    if (!value) return std::nullopt;
    // Track 5 with width 2 gives "05".
    return Decimal(*value, width);
}

std::string CleanedTagValue(std::string_view value) {
    std::string cleaned;
    cleaned.reserve(value.size());
    for (std::size_t at = 0; at < value.size();) {
        // Steps one whole character at a time, so multi-byte characters are copied or replaced as
        // a unit.
        const std::size_t length = CharacterLength(value, at);
        const auto lead = static_cast<unsigned char>(value[at]);
        bool blank = false;
        if (length == 1) {
            // Single bytes that become blanks: C0 controls, DEL and invalid name characters.
            blank = lead < 0x20 || lead == 0x7F || IsInvalidNameChar(value[at]);
        } else {
            const char32_t c = DecodeCharacter(value, at, length);
            // C1 controls, and the line and paragraph separators.
            blank = (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        }
        if (blank) {
            // A blank replaces the character rather than removing it, so the text on either side
            // stays apart.
            cleaned += ' ';
        } else {
            cleaned.append(value, at, length);
        }
        at += length;
    }
    // Trimming after the replacement also drops the blanks that stood in for controls at the ends.
    return Trimmed(cleaned);
}

bool ParseMetadataDate(std::string_view text, std::tm& time) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Each date separator may be ':' or '-' on its own, so "2023-05:07" is read too.
    if (!ReadDigits(text, at, 4, year) || !ReadSeparator(text, at, ":-") ||
        !ReadDigits(text, at, 2, month) || !ReadSeparator(text, at, ":-") ||
        !ReadDigits(text, at, 2, day))
        return false;
    // If anything follows the day, a complete time must follow it. A date without a time gives
    // midnight.
    if (at < text.size()) {
        if (!ReadSeparator(text, at, " T") || !ReadDigits(text, at, 2, hour) ||
            !ReadSeparator(text, at, ":") || !ReadDigits(text, at, 2, minute) ||
            !ReadSeparator(text, at, ":") || !ReadDigits(text, at, 2, second))
            return false;
    }
    // year < 1 rejects "0000". The day is checked against the month's length, so 2023:02:29 fails.
    // A second of 60 is allowed.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 60)
        return false;
    time = std::tm{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    // For 2024-03-01: 31 days of January plus 29 of February give tm_yday 60.
    time.tm_yday = static_cast<int>(DaysSinceEpoch(year, month, day) - DaysSinceEpoch(year, 1, 1));
    // Day 0 (1970-01-01) gives (0+7+4)%7 = 4, Thursday. The +7 keeps earlier dates non-negative:
    // day -1 gives 3.
    time.tm_wday = static_cast<int>(((DaysSinceEpoch(year, month, day) % 7) + 7 + 4) % 7);
    // -1 marks daylight saving time as unknown, as the C library defines.
    time.tm_isdst = -1;
    return true;
}

bool FormatTenths(const Rational& value, std::string& text) {
    if (value.denominator == 0) return false;
    const std::uint64_t denominator = value.denominator;
    // Rounds to the nearest tenth, halves up, widened to 64 bits first. 28/10: (560+10)/20 = 28
    // gives "2.8". 35/1: 701/2 = 350 gives "35". 1/3: 23/6 = 3 gives "0.3".
    const std::uint64_t tenths =
        (std::uint64_t{value.numerator} * 20 + denominator) / (2 * denominator);
    text = std::to_string(tenths / 10);
    // A zero tenth is left off, so whole values have no ".0".
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return true;
}

bool FormatExposure(const Rational& value, std::string& text) {
    // An exposure of zero seconds gives nothing.
    if (value.denominator == 0 || value.numerator == 0) return false;
    // One second or longer uses tenths: 2/1 gives "2".
    if (value.numerator >= value.denominator) return FormatTenths(value, text);
    // A fraction of a second: as 1/k when its reciprocal is within 1% of a
    // whole number k.
    const std::uint64_t numerator = value.numerator;
    const std::uint64_t denominator = value.denominator;
    // The reciprocal rounded to the nearest whole number. 1/250 gives 250, and 10/2500 gives
    // (2500+5)/10 = 250.
    const std::uint64_t reciprocal = (denominator + numerator / 2) / numerator;
    const std::uint64_t product = reciprocal * numerator;
    const std::uint64_t off = product > denominator ? product - denominator : denominator - product;
    // For 10/2500, 250*10 = 2500 is off by 0, so it becomes "1-250". For 3/10, k = 3 and 9 is off
    // by 1; 100 > 10, so it becomes "0.3".
    if (off * 100 <= denominator) {
        text = "1-" + std::to_string(reciprocal);
        return true;
    }
    return FormatTenths(value, text);
}
