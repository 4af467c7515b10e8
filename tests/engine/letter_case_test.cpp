// SPDX-License-Identifier: GPL-3.0-or-later
// Letter case of every language: Unicode's simple mappings, one character to
// one character, with stray bytes left as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/expand_prototype.h"
#include "engine/text_utils.h"

namespace {

struct CaseCase {
    std::string text, lower, upper, capitalized;
};

TEST(LetterCase, SimpleMappingsOfEveryScript) {
    const std::vector<CaseCase> cases = {
        {"très élégant", "très élégant", "TRÈS ÉLÉGANT", "Très élégant"},
        {"ÉCOLE", "école", "ÉCOLE", "École"},
        {"Αθήνα αβγ", "αθήνα αβγ", "ΑΘΉΝΑ ΑΒΓ", "Αθήνα αβγ"},
        // Simple mappings know no context: a final capital sigma lowers to σ.
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευσ", "ΟΔΥΣΣΕΥΣ", "Οδυσσευσ"},
        {"Привет мир", "привет мир", "ПРИВЕТ МИР", "Привет мир"},
        {"ŁÓDŹ", "łódź", "ŁÓDŹ", "Łódź"},
        // Turkish dotless and dotted i: one character each way, no locale.
        {"ı", "ı", "I", "I"},
        {"İ", "i", "İ", "İ"},
        {"iI", "ii", "II", "Ii"},
        // utf8proc gives ß the capital ẞ; ǆ has a title case of its own.
        {"straße", "straße", "STRAẞE", "Straße"},
        {"ǆungla", "ǆungla", "ǄUNGLA", "ǅungla"},
        // Mappings that change the number of bytes.
        {"ⱥ", "ⱥ", "Ⱥ", "Ⱥ"},
        {"İİ", "ii", "İİ", "İi"},
        // Bytes that are not part of a valid character keep their case.
        {"caf\xE9 é", "caf\xE9 é", "CAF\xE9 É", "Caf\xE9 é"},
        {"\xC3", "\xC3", "\xC3", "\xC3"},
        {"é\xC3", "é\xC3", "É\xC3", "É\xC3"},
        {"日本語 abc", "日本語 abc", "日本語 ABC", "日本語 abc"},
        {"", "", "", ""},
    };
    for (const CaseCase& c : cases) {
        EXPECT_EQ(Lowercased(c.text), c.lower) << c.text;
        EXPECT_EQ(Uppercased(c.text), c.upper) << c.text;
        std::string text = c.text;
        CapitalizeInPlace(text);
        EXPECT_EQ(text, c.capitalized) << c.text;
    }
}

TEST(LetterCase, TagsUseIt) {
    struct TagCase {
        std::string oldName, prototype, expected;
    };
    const std::vector<TagCase> cases = {
        {"très élégant.txt", "${id;up}", "TRÈS ÉLÉGANT"},
        {"école de nuit.JPG", "${id;cap}.${ext;low}", "École De Nuit.jpg"},
        {"école de nuit.txt", "${id;cap;(2)}", "école De nuit"},
        {"école de nuit.txt", "${id;word;(1,3);'_';up}", "ÉCOLE_NUIT"},
        {"école de nuit.txt", "${id;str;(1);up}", "É"},
        {"ΜΟΥΣΙΚΗ.MP3", "${id;low}.${ext;low}", "μουσικη.mp3"},
        {"x.ÉPS", "${ext;low}", "éps"},
    };
    for (const TagCase& c : cases) {
        TemplateContext context;
        EXPECT_EQ(ExpandPrototype(c.prototype, context, c.oldName), c.expected) << c.prototype;
    }
}

TEST(ReplaceAllNoCase, MatchesCharactersOfEveryScript) {
    struct Case {
        std::string text, find, replacement, expected;
    };
    const std::vector<Case> cases = {
        {"Photo.JPG photo.jpg", "jpg", "jpeg", "Photo.jpeg photo.jpeg"},
        {"banana", "a", "aa", "baanaanaa"},
        {"ÉTÉ été", "été", "x", "x x"},
        {"Ωmega ωmega", "ΩMEGA", "o", "o o"},
        {"ПРИВЕТ привет", "Привет", "hi", "hi hi"},
        // A character that lowers to fewer bytes: positions follow the text.
        {"İstanbul İzmir", "i", "I", "Istanbul IzmIr"},
        {"aİb", "İB", "-", "a-"},
        // A match must not begin or end inside a character.
        {"café", "\xA9", "x", "café"},
        {"caf\xE9", "\xE9", "e", "cafe"},
        {"straße STRASSE", "ss", "s", "straße STRAsE"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAllNoCase(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.find;
    }
}

}  // namespace
