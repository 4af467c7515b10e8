// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/metadata_text.h"

#include "engine/text_utils.h"

std::string TextFromBytes(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    // Each Latin-1 byte becomes at most two UTF-8 bytes, so twice the input size is enough.
    text.reserve(bytes.size() * 2);
    for (char c : bytes) AppendCharacter(static_cast<unsigned char>(c), text);
    return text;
}
