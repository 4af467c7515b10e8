// SPDX-License-Identifier: GPL-3.0-or-later
// Reads what the "exif" tag needs from a photo (JPEG, TIFF, PNG, WebP, HEIF
// and the raw formats libexiv2 reads), within the limits of one file.
#pragma once

#include "engine/file_facts.h"
#include "files/byte_source.h"

// False when the bytes are no photo the library reads, when reading fails,
// or when the limits are spent before the metadata is read.
bool ReadPhotoMetadata(ByteSource& source, const ReadLimits& limits, PhotoFacts& facts);
