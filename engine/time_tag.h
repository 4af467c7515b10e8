// SPDX-License-Identifier: GPL-3.0-or-later
// The time tag "tm": one field of the current local date and time.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "engine/tag_result.h"
#include "engine/text_utils.h"

// ${tm;conversion} or ${tm;conversion;case}; the conversion is one of the
// 17 strftime conversions below, the case word allowed on names and AM/PM only.
TagResult ExpandTimeTag(const Tokens& tokens);

// The time-tag part of a tag that starts at token `at`: the conversion and an
// optional case word, which must be the tag's last tokens; formats `time`.
TagResult FormatTimeTag(const std::tm& time, const Tokens& tokens, std::size_t at);

// Whether the tokens from `at` on are a conversion and an optional case word
// that FormatTimeTag accepts, whatever the time.
bool IsTimeTagShape(const Tokens& tokens, std::size_t at);

// Formats one conversion ("%a", "%A", "%b", "%B", "%d", "%H", "%I", "%j",
// "%m", "%M", "%p", "%S", "%U", "%w", "%W", "%y", "%Y") exactly as strftime
// does in the "C" locale, whatever locale the process runs in. Returns false
// for any other text.
bool FormatTimeConversion(std::string_view conversion, const std::tm& time, std::string& text);

// Whether the conversion gives a name or AM/PM, so that a case word applies.
bool IsTextualTimeConversion(std::string_view conversion);
