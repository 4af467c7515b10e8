// SPDX-License-Identifier: GPL-3.0-or-later
// Text read from a file's metadata, which may not be what it claims to be.
#pragma once

#include <string>
#include <string_view>

// The bytes as UTF-8 when they are valid UTF-8, else read as Latin-1 (as
// ID3v1 tags, old ID3v2 frames and many photo fields were written).
std::string TextFromBytes(std::string_view bytes);
