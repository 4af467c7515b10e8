// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/window_settings.h"

#include "settings/registry_store.h"

namespace {

const std::string kSizeValue = "wndSize";
const std::string kRegularExpressionValue = "chkRegularExpression";
constexpr std::string_view kMaximized = " maximized";

// Reads a side: decimal digits only, no sign, no leading zero, within range.
std::optional<int> ParseSide(std::string_view digits) {
    // At most five digits keeps the sum within int before the range check. The leading-zero rule
    // refuses "0" and forms such as "080".
    if (digits.empty() || digits.size() > 5 || digits.front() == '0') return std::nullopt;
    int side = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        side = side * 10 + (c - '0');
    }
    // Five digits can reach 99999, hence this bound; with zero already refused, a side ends up
    // between 1 and 32767.
    if (side > kLargestWindowSide) return std::nullopt;
    return side;
}

}  // namespace

std::string WindowSizeText(const WindowSize& size) {
    std::string text = std::to_string(size.width) + "x" + std::to_string(size.height);
    if (size.maximized) text += kMaximized;
    return text;
}

std::optional<WindowSize> ParseWindowSize(std::string_view text) {
    WindowSize size;
    // The suffix is removed before the split, so "800x600 maximized" reads as 800 by 600,
    // maximised.
    if (text.ends_with(kMaximized)) {
        size.maximized = true;
        text.remove_suffix(kMaximized.size());
    }
    // The split is at the first 'x'; a second one falls into the height and fails its digit check,
    // so "8x6x4" gives none.
    const std::size_t times = text.find('x');
    if (times == std::string_view::npos) return std::nullopt;
    const auto width = ParseSide(text.substr(0, times));
    const auto height = ParseSide(text.substr(times + 1));
    if (!width || !height) return std::nullopt;
    size.width = *width;
    size.height = *height;
    return size;
}

WindowSettings LoadWindowSettings() {
    CreateSettingsKeys();
    WindowSettings settings;
    std::string size;
    // A size that cannot be read, or that ParseWindowSize refuses, leaves `size` empty.
    if (ReadStringValue(HKEY_CURRENT_USER, SettingsKeyPath, kSizeValue, size) == ERROR_SUCCESS)
        settings.size = ParseWindowSize(size);
    std::uint32_t ticked = 0;
    // Any non-zero value counts as ticked; a failed read keeps the default false.
    if (ReadDwordValue(HKEY_CURRENT_USER, SettingsKeyPath, kRegularExpressionValue, ticked) ==
        ERROR_SUCCESS)
        settings.regularExpression = ticked != 0;
    return settings;
}

void SaveWindowSettings(const WindowSettings& settings) {
    CreateSettingsKeys();
    // With no size, the stored value is left as it was rather than cleared.
    if (settings.size)
        WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, kSizeValue,
                         WindowSizeText(*settings.size));
    WriteDwordValue(HKEY_CURRENT_USER, SettingsKeyPath, kRegularExpressionValue,
                    settings.regularExpression ? 1 : 0);
}
