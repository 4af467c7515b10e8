// SPDX-License-Identifier: GPL-3.0-or-later
// Writes Unicode's simple case mappings as C++ source: one row for every
// character whose lower, upper or title case mapping is another character.
// Run when the engine is built, so the engine itself needs no library to know
// letter case. Usage: generate_case_table OUTPUT.cpp
#include <utf8proc.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Written by generate_case_table from Unicode %s (utf8proc %s). Do not edit.\n"
                 "#include \"engine/case_table.h\"\n\n"
                 "const CaseMapping kCaseMappings[] = {\n",
                 utf8proc_unicode_version(), utf8proc_version());
    int rows = 0;
    for (utf8proc_int32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const utf8proc_int32_t lower = utf8proc_tolower(c);
        const utf8proc_int32_t upper = utf8proc_toupper(c);
        const utf8proc_int32_t title = utf8proc_totitle(c);
        if (lower == c && upper == c && title == c) continue;
        std::fprintf(out, "    {0x%X, 0x%X, 0x%X, 0x%X},\n", static_cast<unsigned>(c),
                     static_cast<unsigned>(lower), static_cast<unsigned>(upper),
                     static_cast<unsigned>(title));
        ++rows;
    }
    std::fprintf(out, "};\n\nconst std::size_t kCaseMappingCount = %d;\n", rows);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
