// SPDX-License-Identifier: GPL-3.0-or-later
// The window's remembered size and Replace choice in the settings store.
#include "settings/window_settings.h"

#include <gtest/gtest.h>

#include <random>

#include "settings/registry_store.h"
#include "support/settings_folders.h"

namespace {

TEST(WindowSizeText, ReadsOnlyWhatItWrites) {
    // The largest side tested is 32767; each of these sizes must survive text and back.
    for (const WindowSize& size :
         {WindowSize{780, 460, false}, WindowSize{1, 32767, true}, WindowSize{1920, 1080, true}})
        EXPECT_EQ(ParseWindowSize(WindowSizeText(size)), size) << WindowSizeText(size);
    EXPECT_EQ(WindowSizeText({800, 600, true}), "800x600 maximized");
    // Rejected: missing or extra parts, spaces, signs, leading zeros, zero sides, 32768 and above,
    // a different spelling of "maximized", trailing space and high bytes.
    for (const char* text :
         {"", "x", "800", "800x", "x600", "800x600x1", "800 x 600", "-800x600", "+800x600", "0x600",
          "0800x600", "800x0", "32768x600", "99999999999x600", "800x600 maximised",
          "800x600maximized", " maximized", "800x600 maximized ", "\xFF\xFEx1"})
        EXPECT_FALSE(ParseWindowSize(text).has_value()) << text;
    // Any bytes at all: a size within range, or none.
    std::mt19937 random(20);
    // The fixed seed (20) gives the same 20000 strings on every run, and the alphabet uses only
    // the text form's characters plus one high byte, so many strings come close to valid.
    const std::string alphabet = "0123456789x maximzed\xFF";
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 23.
        std::string text(random() % 24, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        if (const auto size = ParseWindowSize(text)) {
            EXPECT_GE(size->width, 1);
            EXPECT_LE(size->height, kLargestWindowSide);
            // Any accepted text must equal what WindowSizeText writes, so each size has only one
            // accepted spelling.
            EXPECT_EQ(WindowSizeText(*size), text);
        }
    }
}

TEST(WindowSettings, RoundTripAndDamagedValues) {
    // A fresh folder pair means nothing is stored: no size, and Replace's choice is off.
    SettingsFolders folders;
    WindowSettings nothing = LoadWindowSettings();
    EXPECT_FALSE(nothing.size.has_value());
    EXPECT_FALSE(nothing.regularExpression);

    SaveWindowSettings({WindowSize{900, 500, true}, true});
    const WindowSettings loaded = LoadWindowSettings();
    EXPECT_EQ(loaded.size, (WindowSize{900, 500, true}));
    EXPECT_TRUE(loaded.regularExpression);

    // The choice is a REG_DWORD; a value of another type or size is none.
    std::uint32_t value = 7;
    EXPECT_EQ(ReadDwordValue(HKEY_CURRENT_USER, SettingsKeyPath, "chkRegularExpression", value),
              ERROR_SUCCESS);
    // The saved true choice is stored as the DWORD 1.
    EXPECT_EQ(value, 1u);
    for (const auto& [type, data] : std::vector<std::pair<std::uint32_t, std::string>>{
             {REG_SZ, "1"}, {REG_DWORD, "\x01"}, {REG_DWORD, std::string("\x01\0\0\0\0", 5)}}) {
        RegSetValue(HKEY_CURRENT_USER, SettingsKeyPath, "chkRegularExpression", type, data);
        EXPECT_FALSE(LoadWindowSettings().regularExpression);
    }
    WriteDwordValue(HKEY_CURRENT_USER, SettingsKeyPath, "n", 0x01020304);
    std::uint32_t type = 0;
    std::string data;
    RegQueryValue(HKEY_CURRENT_USER, SettingsKeyPath, "n", type, data);
    EXPECT_EQ(type, REG_DWORD);
    // The DWORD is stored low byte first: 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(data, "\x04\x03\x02\x01");

    // A size text that does not parse loads as no size.
    WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "wndSize", "huge");
    EXPECT_FALSE(LoadWindowSettings().size.has_value());
}

}  // namespace
