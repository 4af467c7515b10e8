// SPDX-License-Identifier: GPL-3.0-or-later
// Reads what the "tag" tag needs from a song (MP3 with ID3v1 or ID3v2, FLAC,
// Ogg Vorbis, Opus, M4A, WAV and whatever else TagLib reads), within the
// limits of one file.
#pragma once

#include <string_view>

#include "engine/file_facts.h"
#include "files/byte_source.h"

// `fileName` lets the library tell formats by extension before it looks at
// the bytes. False when the bytes are no audio file the library reads, when
// reading fails, or when the limits are spent before the tags are read.
bool ReadAudioTags(ByteSource& source, std::string_view fileName, const ReadLimits& limits,
                   AudioFacts& facts);
