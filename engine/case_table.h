// SPDX-License-Identifier: GPL-3.0-or-later
// Unicode's simple case mappings, one row per character that has any, in
// ascending order of the character. The rows are generated when the engine is
// built (generate_case_table.cpp).
#pragma once

#include <cstddef>

struct CaseMapping {
    char32_t character;
    char32_t lower;
    char32_t upper;
    char32_t title;
};

extern const CaseMapping kCaseMappings[];
extern const std::size_t kCaseMappingCount;
