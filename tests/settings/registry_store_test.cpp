// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/file_ops.h"
#include "support/settings_folders.h"

namespace {

// Members are built before SetUp runs, so folders_ has already pointed the settings store at fresh
// temporary folders when CreateSettingsKeys makes the keys.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { CreateSettingsKeys(); }
    // Wraps ReadStringValue for the product's settings key; when `error` is given, the store's
    // return code is passed back through it.
    std::string Read(const std::string& name, std::optional<std::string> fallback = {},
                     long* error = nullptr) {
        // The output starts as "untouched", so a test can tell whether the store wrote to it at
        // all or left it as it was.
        std::string text = "untouched";
        const long code = ReadStringValue(HKEY_CURRENT_USER, SettingsKeyPath, name, text, fallback);
        if (error != nullptr) *error = code;
        return text;
    }
    // Its constructor changes XDG_CONFIG_HOME and XDG_CONFIG_DIRS for the test, and its destructor
    // sets them back to the saved values.
    SettingsFolders folders_;
};

TEST_F(RegistryStoreTest, NeverTouchesTheRealHome) {
    const std::string temporary = std::filesystem::temp_directory_path().string();
    // rfind(temporary, 0) only matches at position 0, so a result of 0 means the hive folder
    // starts with the temporary folder's path.
    EXPECT_EQ(HiveFolder(HKEY_CURRENT_USER).rfind(temporary, 0), 0u);
    EXPECT_EQ(HiveFolder(HKEY_LOCAL_MACHINE).rfind(temporary, 0), 0u);
}

// SetUp must leave a key folder in both hives, and the maker's key must open through the registry
// calls.
TEST_F(RegistryStoreTest, CreatesTheKeysUnderBothHives) {
    EXPECT_TRUE(std::filesystem::is_directory(folders_.UserKey()));
    EXPECT_TRUE(std::filesystem::is_directory(folders_.MachineKey()));
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, MakerKeyPath), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, TextsRoundTripByteForByte) {
    // Covers a prototype with separators, quotes and a backslash, both line endings, high-bit
    // bytes, the empty text and 100000 characters; each must read back unchanged with
    // ERROR_SUCCESS.
    const std::vector<std::string> texts = {"${id}.${ext}|Photo-${i}.${ext;low}|",
                                            "quotes \" and ' and \\",
                                            "line\nfeed\r\n",
                                            "\xC3\xA9t\xC3\xA9 \xFF\x80",
                                            "",
                                            std::string(100000, 'x')};
    for (const std::string& text : texts) {
        WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboPrototype", text);
        long error = -1;
        EXPECT_EQ(Read("cboPrototype", {}, &error), text);
        EXPECT_EQ(error, ERROR_SUCCESS);
    }
}

TEST_F(RegistryStoreTest, MissingValuesAndKeys) {
    long error = 0;
    // With no fallback, a missing value leaves the output as it was and reports
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Read("cboFilter", {}, &error), "untouched");
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Read("cboFilter", std::string("fallback")), "fallback");
    std::string text;
    EXPECT_EQ(ReadStringValue(HKEY_CURRENT_USER, "Software\\Nobody", "x", text),
              ERROR_FILE_NOT_FOUND);
    // Writing needs the key; it is never created by the write.
    WriteStringValue(HKEY_CURRENT_USER, "Software\\Nobody", "x", "y");
    // The key still does not open after the write.
    EXPECT_NE(RegOpenKey(HKEY_CURRENT_USER, "Software\\Nobody"), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, OtherTypesAndTerminatingNuls) {
    // A REG_DWORD under a name the test then reads as text.
    ASSERT_EQ(RegSetValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboFilter", REG_DWORD, "\x01\0\0\0"),
              ERROR_SUCCESS);
    long error = -1;
    // The read reports ERROR_SUCCESS, yet the text stays "untouched" because the value is not a
    // string type; a fallback replaces it.
    EXPECT_EQ(Read("cboFilter", {}, &error), "untouched");
    EXPECT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(Read("cboFilter", std::string("fallback")), "fallback");

    // The length argument keeps the trailing NUL in the data, so this checks that a terminating
    // NUL is stripped on reading; REG_EXPAND_SZ reads like REG_SZ.
    RegSetValue(HKEY_CURRENT_USER, SettingsKeyPath, "a", REG_SZ, std::string("text\0", 5));
    RegSetValue(HKEY_CURRENT_USER, SettingsKeyPath, "b", REG_EXPAND_SZ, "text");
    EXPECT_EQ(Read("a"), "text");
    EXPECT_EQ(Read("b"), "text");
}

TEST_F(RegistryStoreTest, AFailedWriteLeavesThePreviousValue) {
    WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboPrototype", "before");
    // Every Write operation fails first with ENOSPC, then with EIO, while other operations pass
    // (the hook returns 0 for them).
    for (int error : {ENOSPC, EIO}) {
        SetFileOpHook(
            [&](FileOp op, const std::string&) { return op == FileOp::Write ? error : 0; });
        WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboPrototype", "after");
        // Clearing the hook before the read leaves only the write under its effect.
        SetFileOpHook({});
        EXPECT_EQ(Read("cboPrototype"), "before");
    }
    // No temporary file is left behind.
    int files = 0;
    // The key folder should then hold only the one value file written before the failures.
    for (const auto& entry : std::filesystem::directory_iterator(folders_.UserKey()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(RegistryStoreTest, ADamagedValueReadsAsNothingStored) {
    WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboPrototype", "good");
    // Replaces the stored file with bytes that lack the "QRV1 1" header the other tests write, so
    // the read must fall back and report an error.
    std::ofstream(folders_.UserKey() + "cboPrototype.value", std::ios::binary) << "garbage\x00\x01";
    long error = 0;
    EXPECT_EQ(Read("cboPrototype", std::string("defaults"), &error), "defaults");
    EXPECT_NE(error, ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, AMachineHiveWithoutRightsIsIgnored) {
    // Points the machine hive under /proc; creating keys there must not stop the user hive from
    // working.
    setenv("XDG_CONFIG_DIRS", "/proc/no-rights-here", 1);
    CreateSettingsKeys();
    WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboFilter", "jpg|");
    EXPECT_EQ(Read("cboFilter"), "jpg|");
}

// Each read must return, not block or fill memory: a FIFO with no writer, a link to /dev/zero and
// a valid header followed by 2 << 20 = 2097152 bytes.
TEST_F(RegistryStoreTest, AValueFileThatIsNoRegularFileNeitherHangsNorSwells) {
    CreateSettingsKeys();
    const std::string fifo = folders_.UserKey() + "cboPrototype.value";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folders_.UserKey() + "cboFilter.value";
    std::filesystem::create_symlink("/dev/zero", zero);
    std::ofstream(folders_.UserKey() + "huge.value", std::ios::binary) << "QRV1 1\n"
                                                                       << std::string(2 << 20, 'x');
    for (const char* name : {"cboPrototype", "cboFilter", "huge"}) {
        long error = 0;
        EXPECT_EQ(Read(name, std::string("defaults"), &error), "defaults") << name;
        EXPECT_NE(error, ERROR_SUCCESS) << name;
    }
}

// The value file is a link into another folder: reading follows it, and writing replaces the
// target's content while the link stays a link.
TEST_F(RegistryStoreTest, AValueFileThatIsALinkIsWrittenWhereItPoints) {
    CreateSettingsKeys();
    TempFolder dotfiles;
    const std::string real = dotfiles.File("prototypes", "QRV1 1\nold|");
    const std::string link = folders_.UserKey() + "cboPrototype.value";
    std::filesystem::create_symlink(real, link);
    EXPECT_EQ(Read("cboPrototype"), "old|");
    WriteStringValue(HKEY_CURRENT_USER, SettingsKeyPath, "cboPrototype", "new|");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read("cboPrototype"), "new|");
    std::ifstream file(real, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "QRV1 1\nnew|");
}

}  // namespace
