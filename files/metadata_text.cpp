// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/metadata_text.h"

#include "engine/text_utils.h"

namespace {

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return false;
        at += length;
    }
    return true;
}

}  // namespace

std::string TextFromBytes(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) AppendCharacter(static_cast<unsigned char>(c), text);
    return text;
}
