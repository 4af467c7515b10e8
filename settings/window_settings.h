// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window remembers beside the histories: its size, and whether
// the Replace dialog's "Regular expression" box was ticked. Read once when the
// window starts and written once when it closes, as the histories are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct WindowSize {
    int width = 0;
    int height = 0;
    bool maximized = false;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct WindowSettings {
    std::optional<WindowSize> size;  // none remembered
    bool regularExpression = false;
};

// A side of a remembered size is at least 1 and at most this many pixels.
inline constexpr int kLargestWindowSide = 32767;

// The stored form of a size: "<width>x<height>", followed by " maximized"
// when the window was maximised (the size is then the one it returns to).
std::string WindowSizeText(const WindowSize& size);
// Reads the stored form; anything else, or a side out of range, gives none.
std::optional<WindowSize> ParseWindowSize(std::string_view text);

WindowSettings LoadWindowSettings();
void SaveWindowSettings(const WindowSettings& settings);
