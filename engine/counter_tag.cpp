// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/counter_tag.h"

#include <algorithm>
#include <string_view>

namespace {

// These are the settings of a tag with no options: decimal, lower-case digits, prefix on, no
// padding, start 0.
struct CounterSettings {
    unsigned base = 10;
    bool upperCase = false;
    bool prefix = true;
    std::size_t width = 0;  // digits at least, zeros in front
    std::string_view startText = "0";
};

// "w1" to "w10": the counter's digits padded with zeros to that width.
bool ReadWidth(std::string_view token, std::size_t& width) {
    return token.starts_with('w') && ReadNumberWidth(token.substr(1), width);
}

// Token 0 is the tag name and is skipped. Later options override earlier ones, and each
// unrecognised token replaces the start text, so the last one wins: ${i;5;7} starts at 7.
CounterSettings ReadSettings(const Tokens& tokens) {
    CounterSettings settings;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (token == "dec")
            settings.base = 10;
        else if (token == "oct")
            settings.base = 8;
        else if (token == "hex")
            settings.base = 16;
        else if (token == "low")
            settings.upperCase = false;
        else if (token == "up")
            settings.upperCase = true;
        else if (token == "+b")
            settings.prefix = true;
        else if (token == "-b")
            settings.prefix = false;
        else if (!ReadWidth(token, settings.width))
            settings.startText = token;
    }
    return settings;
}

// Each base keeps its own counter, so ${i;hex} and ${i} advance separately. Any base other than 8
// or 16 uses the decimal counter.
CounterState& CounterOf(TemplateContext& context, unsigned base) {
    if (base == 8) return context.octalCounter;
    if (base == 16) return context.hexCounter;
    return context.decimalCounter;
}

// The forms printf gives for %u, %o, %x and %X, with "#" for the prefix and
// the width as zeros between the prefix and the digits.
std::string FormatCounter(std::uint32_t value, const CounterSettings& settings) {
    // Digits are built least significant first; the padding and the reversed prefix are appended,
    // then the whole is reversed. For example, 255 in hex with w4 goes "ff", "ff00", "ff00x0",
    // giving "0x00ff"; 8 in octal gives "010".
    const char* digits = settings.upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    // As with printf's "#", zero gets no prefix, so 0 in hex is "0".
    const bool showPrefix = settings.prefix && value != 0;
    std::string text;
    do {
        text += digits[value % settings.base];
        value /= settings.base;
    } while (value != 0);
    if (text.size() < settings.width) text.append(settings.width - text.size(), '0');
    if (showPrefix && settings.base == 8) text += '0';
    if (showPrefix && settings.base == 16) text += settings.upperCase ? "X0" : "x0";
    std::reverse(text.begin(), text.end());
    return text;
}

}  // namespace

std::string ExpandCounterTag(TemplateContext& context, const Tokens& tokens) {
    const CounterSettings settings = ReadSettings(tokens);
    CounterState& counter = CounterOf(context, settings.base);
    // The start text is read only on the counter's first use in a pass, in that tag's base; text
    // that does not read as a number starts the counter at 0.
    if (!counter.started) {
        std::uint32_t start = 0;
        counter.value = ReadUnsigned(settings.startText, settings.base, start) ? start : 0;
        counter.started = true;
    }
    // Returns the value before advancing, so the first use prints the start itself.
    const std::uint32_t value = counter.value++;
    return FormatCounter(value, settings);
}
