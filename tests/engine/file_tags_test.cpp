// SPDX-License-Identifier: GPL-3.0-or-later
// The tags that read the row's file, over facts given by the test.
#include "engine/file_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/expand_prototype.h"
#include "engine/fixed_clock.h"

namespace {

// Facts of a file as the test sets them; counts what the tags ask for.
class TableFacts final : public FileFacts {
public:
    // Counts each call and always succeeds with the set moment.
    bool ModificationTime(std::tm& local) override {
        ++timeReads;
        local = modified;
        return true;
    }
    // The read is counted even when the file has no birth time and the call fails.
    bool BirthTime(std::tm& local) override {
        ++timeReads;
        if (!hasBirthTime) return false;
        local = born;
        return true;
    }
    // Points into this object, so the result lives as long as the facts do; null stands for a file
    // without photo metadata.
    const PhotoFacts* Photo() override {
        ++photoReads;
        return hasPhoto ? &photo : nullptr;
    }
    const AudioFacts* Audio() override {
        ++audioReads;
        return hasAudio ? &audio : nullptr;
    }

    // The birth time falls on the last day of 1999, day 365 of the year, which the %j case reads.
    std::tm modified = ExampleMoment();
    std::tm born = LocalTimeOf(1999, 12, 31, 23, 59, 58);
    bool hasBirthTime = true;
    PhotoFacts photo;
    bool hasPhoto = true;
    AudioFacts audio;
    bool hasAudio = true;
    // Counts of reads, so a test can tell which tags touched the file.
    int timeReads = 0;
    int photoReads = 0;
    int audioReads = 0;
};

// A prototype and its whole expected name.
struct TagCase {
    std::string prototype, expected;
};

// Each call uses a fresh context and the old name report.txt, and the report may stay null.
std::string Expand(const std::string& prototype, FileFacts* facts,
                   ExpansionReport* report = nullptr) {
    TemplateContext context;
    return ExpandPrototype(prototype, context, "report.txt", facts, report);
}

// The report must mark a failure exactly when the name holds the ${error} marker.
void ExpectAll(FileFacts& facts, const std::vector<TagCase>& cases) {
    for (const TagCase& c : cases) {
        ExpansionReport report;
        EXPECT_EQ(Expand(c.prototype, &facts, &report), c.expected) << c.prototype;
        EXPECT_EQ(report.failed, c.expected.find("${error}") != std::string::npos) << c.prototype;
    }
}

// The model holds a slash and a newline so cleaning shows, and the three dates differ in year so
// the date fallback can be traced.
PhotoFacts ExamplePhoto() {
    PhotoFacts photo;
    photo.dateTimeOriginal = "2005:03:09 14:05:09";
    photo.dateTimeDigitized = "2006:04:10 01:02:03";
    photo.dateTime = "2007:05:11 02:03:04";
    photo.make = "Brand X";
    photo.model = "Model/7 Pro\n";
    photo.lens = "24-70mm F2.8";
    photo.fNumber = Rational{28, 10};
    photo.exposureTime = Rational{1, 250};
    photo.focalLength = Rational{35, 1};
    photo.iso = 400;
    photo.width = 64;
    photo.height = 48;
    photo.orientation = 6;
    return photo;
}

// A time tag needs a setting with exactly one conversion and nothing else, then at most one
// lower-case case word. A case word on a numeric conversion such as %d fails. Without a birth time
// only btime fails.
TEST(FileTimeTags, TheConversionsOfTheTimeTag) {
    TableFacts facts;
    ExpectAll(facts, {
                         {"${mtime;%Y}-${mtime;%m}-${mtime;%d}", "2005-03-09"},
                         {"${mtime;%B;up}", "MARCH"},
                         {"${mtime;%a;low} ${mtime;%p;cap}", "wed Pm"},
                         {"${mtime;%H%M}", "${error}"},
                         {"${mtime;%d;up}", "${error}"},
                         {"${mtime;%B;Up}", "${error}"},
                         {"${mtime}", "${error}"},
                         {"${mtime;%Y;up;x}", "${error}"},
                         {"${btime;%Y-}", "${error}"},
                         {"${btime;%Y} ${btime;%j}", "1999 365"},
                     });
    facts.hasBirthTime = false;
    ExpectAll(facts, {{"${btime;%Y}", "${error}"}, {"${mtime;%Y}", "2005"}});
}

// With no facts at all, every tag that reads the file fails.
TEST(FileTimeTags, WithoutFactsTheyCannotBeEvaluated) {
    for (const char* prototype : {"${mtime;%Y}", "${btime;%Y}", "${exif;make}", "${tag;artist}"})
        EXPECT_EQ(Expand(prototype, nullptr), "${error}") << prototype;
}

// Keys are lower case. The date key needs a conversion, as a time tag does. Slashes and line ends
// in values become spaces, ends are trimmed, and fractions print as in the number test below.
TEST(ExifTag, EveryKey) {
    TableFacts facts;
    facts.photo = ExamplePhoto();
    ExpectAll(facts, {
                         {"${exif;date;%Y}-${exif;date;%m}-${exif;date;%d}", "2005-03-09"},
                         {"${exif;date;%A;up}", "WEDNESDAY"},
                         {"${exif;date;%H}h${exif;date;%M}", "14h05"},
                         {"${exif;make}", "Brand X"},
                         {"${exif;make;up}", "BRAND X"},
                         {"${exif;model}", "Model 7 Pro"},
                         {"${exif;lens;low}", "24-70mm f2.8"},
                         {"${exif;iso}", "400"},
                         {"${exif;fnumber}", "2.8"},
                         {"${exif;exposure}", "1-250"},
                         {"${exif;focal}", "35"},
                         {"${exif;width}x${exif;height}", "64x48"},
                         {"${exif;orientation}", "6"},
                         {"${exif;date}", "${error}"},
                         {"${exif;date;%d;up}", "${error}"},
                         {"${exif;make;Up}", "${error}"},
                         {"${exif;make;up;x}", "${error}"},
                         {"${exif;Make}", "${error}"},
                         {"${exif}", "${error}"},
                         {"${exif;shutter}", "${error}"},
                     });
}

// The date comes from the original time, then the digitized one, then the plain one. An all-zero,
// empty or blank value is skipped, and with none left the tag fails.
TEST(ExifTag, DatesFallBackInTurn) {
    TableFacts facts;
    facts.photo = ExamplePhoto();
    facts.photo.dateTimeOriginal = "0000:00:00 00:00:00";
    EXPECT_EQ(Expand("${exif;date;%Y}", &facts), "2006");
    facts.photo.dateTimeDigitized.clear();
    EXPECT_EQ(Expand("${exif;date;%Y}", &facts), "2007");
    facts.photo.dateTime = "    :  :     :  :  ";
    EXPECT_EQ(Expand("${exif;date;%Y}", &facts), "${error}");
}

// Blank text, unset numbers and a zero denominator count as missing, as does a file without photo
// metadata.
TEST(ExifTag, MissingValuesAndFilesWithoutMetadata) {
    TableFacts facts;
    facts.photo.make = "   ";
    ExpectAll(facts, {
                         {"${exif;make}", "${error}"},
                         {"${exif;iso}", "${error}"},
                         {"${exif;fnumber}", "${error}"},
                         {"${exif;date;%Y}", "${error}"},
                     });
    facts.photo.fNumber = Rational{28, 0};
    EXPECT_EQ(Expand("${exif;fnumber}", &facts), "${error}");
    facts.hasPhoto = false;
    EXPECT_EQ(Expand("${exif;model}", &facts), "${error}");
}

// FormatTenths prints one decimal place and drops it when it is zero, so 283/100 gives 2.8 and
// 10/2500 gives 0. FormatExposure writes a value below one that reduces to 1/N as 1-N, so 10/2500
// gives 1-250; otherwise it prints tenths, so 3/10 gives 0.3. A zero denominator fails tenths, and
// a zero value fails exposure.
TEST(ExifTag, NumbersAsNamesCanHoldThem) {
    struct Case {
        Rational value;
        std::string tenths, exposure;
    };
    const std::vector<Case> cases = {
        {{28, 10}, "2.8", "2.8"},
        {{4, 1}, "4", "4"},
        {{56, 10}, "5.6", "5.6"},
        {{10, 2500}, "0", "1-250"},
        {{1, 3}, "0.3", "1-3"},
        {{3, 10}, "0.3", "0.3"},
        {{1, 8000}, "0", "1-8000"},
        {{30, 1}, "30", "30"},
        {{15, 10}, "1.5", "1.5"},
        {{283, 100}, "2.8", "2.8"},
        {{47, 10}, "4.7", "4.7"},
        {{1, 2}, "0.5", "1-2"},
        {{4294967295u, 1}, "4294967295", "4294967295"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(FormatTenths(c.value, text));
        EXPECT_EQ(text, c.tenths) << c.value.numerator << "/" << c.value.denominator;
        ASSERT_TRUE(FormatExposure(c.value, text));
        EXPECT_EQ(text, c.exposure) << c.value.numerator << "/" << c.value.denominator;
    }
    std::string text;
    EXPECT_FALSE(FormatTenths({1, 0}, text));
    EXPECT_FALSE(FormatExposure({0, 1}, text));
}

// Accepted forms are a colon-separated date and time, the ISO form with T and an offset (the hour
// stays as written, 14), fractional seconds, and the date alone at midnight. Weekday and year day
// are filled: 9 March 2005 is weekday 3 and year day 31+28+9-1 = 67. A leap second of 60 passes.
// The date 1900:02:29 fails, as do one-digit fields and a missing second field.
TEST(ExifTag, MetadataDates) {
    struct Case {
        std::string text;
        bool valid;
        int year, month, day, hour, weekday, yearDay;
    };
    const std::vector<Case> cases = {
        {"2005:03:09 14:05:09", true, 2005, 3, 9, 14, 3, 67},
        {"2005-03-09T14:05:09+01:00", true, 2005, 3, 9, 14, 3, 67},
        {"2005:03:09 14:05:09.123", true, 2005, 3, 9, 14, 3, 67},
        {"2005:03:09", true, 2005, 3, 9, 0, 3, 67},
        {"2000:02:29 00:00:00", true, 2000, 2, 29, 0, 2, 59},
        {"2005:12:31 23:59:60", true, 2005, 12, 31, 23, 6, 364},
        {"1900:02:29 00:00:00", false, 0, 0, 0, 0, 0, 0},
        {"0000:00:00 00:00:00", false, 0, 0, 0, 0, 0, 0},
        {"2005:13:01 00:00:00", false, 0, 0, 0, 0, 0, 0},
        {"2005:03:09 24:00:00", false, 0, 0, 0, 0, 0, 0},
        {"2005:03:09 14:05", false, 0, 0, 0, 0, 0, 0},
        {"2005:3:9", false, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::tm time{};
        ASSERT_EQ(ParseMetadataDate(c.text, time), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(time.tm_year + 1900, c.year) << c.text;
        EXPECT_EQ(time.tm_mon + 1, c.month) << c.text;
        EXPECT_EQ(time.tm_mday, c.day) << c.text;
        EXPECT_EQ(time.tm_hour, c.hour) << c.text;
        EXPECT_EQ(time.tm_wday, c.weekday) << c.text;
        EXPECT_EQ(time.tm_yday, c.yearDay) << c.text;
    }
}

// Values are cleaned as names, so / : ? become spaces and ends are trimmed. Only track and disc
// take a width, from 1 to 10 without a leading zero, and are padded with zeros. Case words are
// accepted on them and change nothing, and any other extra setting fails.
TEST(AudioTag, EveryKey) {
    TableFacts facts;
    facts.audio.artist = "Björk";
    facts.audio.albumArtist = "Various Artists";
    facts.audio.album = "AC/DC: Live?";
    // The length is given so the NUL byte stays inside the string.
    facts.audio.title = std::string("Line\nbreak\0NUL\x7F", 15);
    facts.audio.genre = "Rock";
    facts.audio.track = 7;
    facts.audio.disc = 2;
    facts.audio.year = 2004;
    ExpectAll(facts, {
                         {"${tag;artist}", "Björk"},
                         {"${tag;artist;up}", "BJÖRK"},
                         {"${tag;albumartist}", "Various Artists"},
                         {"${tag;album}", "AC DC  Live"},
                         {"${tag;title}", "Line break NUL"},
                         {"${tag;genre;low}", "rock"},
                         {"${tag;track}", "7"},
                         {"${tag;track;2}", "07"},
                         {"${tag;track;10}", "0000000007"},
                         {"${tag;track;3;up}", "007"},
                         {"${tag;track;cap}", "7"},
                         {"${tag;disc;2}-${tag;track;2}", "02-07"},
                         {"${tag;year}", "2004"},
                         {"${tag;track;0}", "${error}"},
                         {"${tag;track;11}", "${error}"},
                         {"${tag;track;02}", "${error}"},
                         {"${tag;track;w2}", "${error}"},
                         {"${tag;year;4}", "${error}"},
                         {"${tag;artist;2}", "${error}"},
                         {"${tag;track;2;up;x}", "${error}"},
                         {"${tag;composer}", "${error}"},
                         {"${tag}", "${error}"},
                     });
    // An unset track and an empty artist count as missing.
    facts.audio.track.reset();
    facts.audio.artist.clear();
    ExpectAll(facts, {{"${tag;track;2}", "${error}"}, {"${tag;artist}", "${error}"}});
    facts.hasAudio = false;
    EXPECT_EQ(Expand("${tag;album}", &facts), "${error}");
}

// Forbidden name characters and controls, the C1 NEL and the line separator included, each become
// one space, and runs are not merged. Ends are trimmed, and other UTF-8 text and stray bytes stay
// as they are.
TEST(CleanedTagValue, BlanksWhatANameCannotHold) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  a/b\\c:d*e?f\"g<h>i|j  ", "a b c d e f g h i j"},
        {"tab\there\r\n", "tab here"},
        {std::string("nul\0inside", 10), "nul inside"},
        {"bell\a and \x1F and \x7F end", "bell  and   and   end"},
        {"c1\xC2\x85next\xE2\x80\xA8line", "c1 next line"},
        {"日本語 ünïcödé", "日本語 ünïcödé"},
        {"stray \xE9 byte", "stray \xE9 byte"},
        {" \n\t ", ""},
    };
    for (const auto& [raw, cleaned] : cases) EXPECT_EQ(CleanedTagValue(raw), cleaned) << raw;
}

// The ${id}, ${i} and ${tm} tags take nothing from the file. Malformed file tags fail before any
// read, and a valid exif tag reads the photo facts once and the audio facts not at all.
TEST(FileTags, FactsAreAskedForOnlyByTagsThatNeedThem) {
    TableFacts facts;
    facts.photo = ExamplePhoto();
    Expand("${id}-${i}-${tm;%Y}", &facts);
    EXPECT_EQ(facts.timeReads + facts.photoReads + facts.audioReads, 0);
    // A malformed tag is refused before the file is read.
    Expand("${exif;bogus}${exif;make;x}${tag;track;x}${mtime;%Q}${exif;date;%d;up}", &facts);
    EXPECT_EQ(facts.timeReads + facts.photoReads + facts.audioReads, 0);
    Expand("${exif;make}", &facts);
    EXPECT_EQ(facts.photoReads, 1);
    EXPECT_EQ(facts.audioReads, 0);
}

// Only tag names that read the file count, after spaces are trimmed. Lookalike names, a tag that
// never closes, and a tag nested in another tag's settings (which ends at the first }) do not.
TEST(ReadsFileFacts, KnowsTheTagsThatReadTheFile) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"${id}.${ext}", false},    {"${i;w3}-${tm;%Y}", false},
        {"${mtime;%Y}", true},      {"x${ btime ;%Y}", true},
        {"${exif;date;%Y}", true},  {"${id}${tag;artist}", true},
        {"${tagx}${exifs}", false}, {"${id;${exif;make}}", false},
        {"${exif;make", false},     {"", false},
    };
    for (const auto& [prototype, reads] : cases)
        EXPECT_EQ(ReadsFileFacts(prototype), reads) << prototype;
}

// Only the first failing tag is named: the unknown ${date} comes before the exif tag that fails
// for want of photo metadata.
TEST(ExpansionReport, NamesTheFirstTagThatFailed) {
    TableFacts facts;
    facts.hasPhoto = false;
    ExpansionReport report;
    EXPECT_EQ(Expand("${id}-${date}-${exif;make}.${ext}", &facts, &report),
              "report-${error}-${error}.txt");
    EXPECT_TRUE(report.failed);
    EXPECT_EQ(report.failedTag, "${date}");

    // An old name that spells the marker is a name, not a failure.
    ExpansionReport clean;
    TemplateContext context;
    EXPECT_EQ(ExpandPrototype("${id}", context, "${error}.txt", nullptr, &clean), "${error}");
    EXPECT_FALSE(clean.failed);
    EXPECT_TRUE(clean.failedTag.empty());
}

// Width tokens w1 to w10 pad the digits with zeros after the prefix, so octal 7 in width 3 gives
// 0007. Zero still prints bare, and the last width wins. Tokens outside that form are read as
// starts, which fail and leave 0, and a value that wraps to 0 is padded too.
TEST(CounterWidth, PadsWithZerosAfterThePrefix) {
    struct Case {
        std::string prototype;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"${i;w3;1}", {"001", "002", "003"}},
        {"${i;w1}", {"0", "1", "2"}},
        {"${i;1;w2}", {"01", "02", "03"}},
        {"${i;w10;4294967294}", {"4294967294", "4294967295", "0000000000"}},
        {"${i;hex;w4;ff}", {"0x00ff", "0x0100", "0x0101"}},
        {"${i;hex;up;w3}", {"000", "0X001", "0X002"}},
        {"${i;hex;-b;w2;9}", {"09", "0a", "0b"}},
        {"${i;oct;w3;7}", {"0007", "0010", "0011"}},
        {"${i;oct;-b;w3;7}", {"007", "010", "011"}},
        {"${i;w3;w5;98}", {"00098", "00099", "00100"}},
        // Not width tokens: they stay start texts, as before.
        {"${i;3}", {"3", "4", "5"}},
        {"${i;w0}", {"0", "1", "2"}},
        {"${i;w11}", {"0", "1", "2"}},
        {"${i;w03}", {"0", "1", "2"}},
        {"${i;W3}", {"0", "1", "2"}},
        {"${i;hex;w}", {"0", "0x1", "0x2"}},
    };
    for (const Case& c : cases) {
        // A fresh context per prototype, shared across its rows.
        TemplateContext context;
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < c.rows.size(); ++row)
            rows.push_back(ExpandPrototype(c.prototype, context, "a.txt"));
        EXPECT_EQ(rows, c.rows) << c.prototype;
    }
}

}  // namespace
