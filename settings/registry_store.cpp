// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/registry_store.h"

void CreateSettingsKeys() {
    // For each hive the maker key is made before the key under it. The results are dropped, so a
    // failure under one hive does not stop the other.
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegCreateKey(hive, MakerKeyPath);
        RegCreateKey(hive, SettingsKeyPath);
    }
}

long ReadStringValue(HKEY hive, const std::string& keyPath, const std::string& valueName,
                     std::string& text, const std::optional<std::string>& defaultText) {
    const auto fallBack = [&] {
        if (defaultText) text = *defaultText;
    };
    // A key that cannot be opened returns its own error code, with the default applied.
    if (const long error = RegOpenKey(hive, keyPath); error != ERROR_SUCCESS) {
        fallBack();
        return error;
    }
    std::uint32_t type = 0;
    std::string data;
    const long error = RegQueryValue(hive, keyPath, valueName, type, data);
    if (error != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        fallBack();
        return error;
    }
    // Cutting at the first NUL drops a stored terminator and anything after it; when there is no
    // NUL, find gives npos and the whole text is kept.
    text = data.substr(0, data.find('\0'));
    return ERROR_SUCCESS;
}

void WriteStringValue(HKEY hive, const std::string& keyPath, const std::string& valueName,
                      const std::string& text) {
    if (RegOpenKey(hive, keyPath) != ERROR_SUCCESS) return;
    RegSetValue(hive, keyPath, valueName, REG_SZ, text);
}

long ReadDwordValue(HKEY hive, const std::string& keyPath, const std::string& valueName,
                    std::uint32_t& value) {
    std::uint32_t type = 0;
    std::string data;
    if (const long error = RegQueryValue(hive, keyPath, valueName, type, data)) return error;
    // Anything but exactly four bytes of REG_DWORD is refused before `value` is touched.
    if (type != REG_DWORD || data.size() != 4) return ERROR_BADDB;
    value = 0;
    // The bytes are folded from the last to the first, so 01 02 00 00 reads as 0x0201, which is
    // 513.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
    return ERROR_SUCCESS;
}

void WriteDwordValue(HKEY hive, const std::string& keyPath, const std::string& valueName,
                     std::uint32_t value) {
    if (RegOpenKey(hive, keyPath) != ERROR_SUCCESS) return;
    std::string data(4, '\0');
    // This writes the least significant byte first, as ReadDwordValue reads it, so 513 becomes 01
    // 02 00 00.
    for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<char>(value >> (8 * i) & 0xFF);
    RegSetValue(hive, keyPath, valueName, REG_DWORD, data);
}
