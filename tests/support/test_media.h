// SPDX-License-Identifier: GPL-3.0-or-later
// Photos and songs made by real tools from Debian packages (ImageMagick,
// exiftool, lame, id3v2, flac, vorbis-tools, opus-tools), so that every value
// a test expects is what an independent program wrote.
#pragma once

#include <string>
#include <vector>

// Runs a program (searched in PATH) with `arguments`, its output thrown
// away; returns its exit status (-1 when it could not run).
int RunTool(const std::vector<std::string>& arguments);

// The standard output of a program, trailing line breaks removed.
std::string ToolOutput(const std::vector<std::string>& arguments);

// An image of 64 by 48 pixels in the format of the path's extension (jpg,
// png, tif, webp, heic), then `exiftoolArguments` (such as
// "-Make=Brand X") written by exiftool unless empty. Returns whether both
// tools succeeded.
bool MakePhoto(const std::string& path, const std::vector<std::string>& exiftoolArguments);

// A quarter second of silence as MP3 (lame), FLAC (flac), Ogg Vorbis (oggenc)
// or Opus (opusenc), by the path's extension, without tags.
bool MakeSilentSong(const std::string& path);
