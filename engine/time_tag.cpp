// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/time_tag.h"

#include <array>

#include "engine/case_words.h"
#include "engine/local_clock.h"

namespace {

// Index 0 is Sunday and January, as tm_wday and tm_mon count.
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// A field outside its range prints as strftime's "?" does.
std::string_view NameOf(const auto& names, int index, bool abbreviated) {
    // An index out of range prints "?". The short forms are the first three letters, such as "Wed"
    // and "Sep".
    if (index < 0 || index >= static_cast<int>(names.size())) return "?";
    const std::string_view name = names[static_cast<std::size_t>(index)];
    return abbreviated ? name.substr(0, 3) : name;
}

// A non-negative number with leading zeros up to `width` digits.
std::string Padded(long long number, int width) {
    const bool negative = number < 0;
    // The magnitude is taken in unsigned arithmetic so the most negative value negates without
    // overflow. The sign goes before the zeros: -5 at width 2 gives "-05".
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(number)
                                            : static_cast<unsigned long long>(number);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// Weeks start on `firstWeekday` (0 Sunday for %U, 1 Monday for %W), and days before the first such
// day are week 0. Example: a Wednesday 1 January (yday 0, wday 3) gives (0 + 7 - 3) / 7 = 0; the
// Sunday after (yday 4) gives 1 for %U.
int WeekOfYear(const std::tm& time, int firstWeekday) {
    const int daysSinceWeekStart = (time.tm_wday - firstWeekday + 7) % 7;
    return (time.tm_yday + 7 - daysSinceWeekStart) / 7;
}

int TwelveHour(int hour) {
    // 0 gives 12, 12 gives 12, 13 gives 1.
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

}  // namespace

bool IsTextualTimeConversion(std::string_view conversion) {
    return conversion == "%a" || conversion == "%A" || conversion == "%b" || conversion == "%B" ||
           conversion == "%p";
}

bool FormatTimeConversion(std::string_view conversion, const std::tm& time, std::string& text) {
    if (conversion.size() != 2 || conversion[0] != '%') return false;
    // tm_year counts from 1900; it is widened so a large value cannot overflow.
    const long long year = static_cast<long long>(time.tm_year) + 1900;
    switch (conversion[1]) {
        case 'a':
            text = NameOf(kWeekdayNames, time.tm_wday, true);
            break;
        case 'A':
            text = NameOf(kWeekdayNames, time.tm_wday, false);
            break;
        case 'b':
            text = NameOf(kMonthNames, time.tm_mon, true);
            break;
        case 'B':
            text = NameOf(kMonthNames, time.tm_mon, false);
            break;
        case 'd':
            text = Padded(time.tm_mday, 2);
            break;
        case 'H':
            text = Padded(time.tm_hour, 2);
            break;
        case 'I':
            text = Padded(TwelveHour(time.tm_hour), 2);
            break;
        case 'j':
            text = Padded(time.tm_yday + 1, 3);
            break;
        case 'm':
            text = Padded(time.tm_mon + 1, 2);
            break;
        case 'M':
            text = Padded(time.tm_min, 2);
            break;
        case 'p':
            text = time.tm_hour < 12 ? "AM" : "PM";
            break;
        case 'S':
            text = Padded(time.tm_sec, 2);
            break;
        case 'U':
            text = Padded(WeekOfYear(time, 0), 2);
            break;
        case 'w':
            text = Padded(time.tm_wday, 1);
            break;
        case 'W':
            text = Padded(WeekOfYear(time, 1), 2);
            break;
        case 'y':
            // Adding 100 keeps the result in 0 to 99 for negative years: year -1 gives 99.
            text = Padded((year % 100 + 100) % 100, 2);
            break;
        case 'Y':
            text = Padded(year, 1);
            break;
        default:
            return false;
    }
    return true;
}

TagResult FormatTimeTag(const std::tm& time, const Tokens& tokens, std::size_t at) {
    const std::size_t n = tokens.size();
    // The conversion and the optional case word must be the last tokens; any other count fails.
    if (n != at + 1 && n != at + 2) return std::nullopt;
    const std::string_view conversion = tokens[at];
    std::string text;
    if (!FormatTimeConversion(conversion, time, text)) return std::nullopt;
    // A case word after a numeric conversion fails the whole tag.
    if (n == at + 2 &&
        (!IsTextualTimeConversion(conversion) || !ApplyCaseWord(tokens[at + 1], text)))
        return std::nullopt;
    return text;
}

bool IsTimeTagShape(const Tokens& tokens, std::size_t at) {
    // A conversion fails on its text, never on the time's values.
    return FormatTimeTag(std::tm{}, tokens, at).has_value();
}

TagResult ExpandTimeTag(const Tokens& tokens) {
    // Token 0 is the tag's name, so the conversion starts at token 1.
    return FormatTimeTag(CurrentLocalClock().Now(), tokens, 1);
}
