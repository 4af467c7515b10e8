// SPDX-License-Identifier: GPL-3.0-or-later
// The tags that read the row's file: its modification and birth times
// ("mtime", "btime"), its photo metadata ("exif") and its audio tags ("tag").
// Each gives nothing when it cannot be evaluated: a malformed tag, no facts,
// or a value the file does not hold.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "engine/file_facts.h"
#include "engine/tag_result.h"
#include "engine/text_utils.h"

// ${mtime;conversion[;case]} and ${btime;conversion[;case]}: the conversions
// and case words of the time tag, applied to the file's time.
TagResult ExpandFileTimeTag(const Tokens& tokens, FileFacts* facts);

// ${exif;date;conversion[;case]}, ${exif;key[;case]} for make, model, lens,
// iso, fnumber, exposure, focal, width, height and orientation.
TagResult ExpandExifTag(const Tokens& tokens, FileFacts* facts);

// ${tag;key[;case]} for artist, albumartist, album, title, genre and year;
// ${tag;track[;width][;case]} and ${tag;disc[;width][;case]}.
TagResult ExpandAudioTag(const Tokens& tokens, FileFacts* facts);

// A value read from a file, made fit for a name: invalid-name characters,
// "/" and control characters become blanks, and the ends are trimmed.
std::string CleanedTagValue(std::string_view value);

// Reads a metadata date, "YYYY:MM:DD HH:MM:SS" (or with "-" in the date, or
// without the time), filling in the weekday and the day of the year.
// Anything after the seconds (fractions, a time zone) is ignored. False for a
// date that does not exist, such as the "0000:00:00 00:00:00" of an unset one.
bool ParseMetadataDate(std::string_view text, std::tm& time);

// A fraction with at most one decimal, without a trailing ".0": 28/10 gives
// "2.8", 35/1 gives "35". False for a zero denominator.
bool FormatTenths(const Rational& value, std::string& text);

// An exposure time: "1-250" for 1/250 s (the "/" cannot stand in a name),
// whole and decimal seconds as FormatTenths gives them ("2", "0.3").
bool FormatExposure(const Rational& value, std::string& text);
