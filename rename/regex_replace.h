// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing by a regular expression: every match of a pattern in a name is
// replaced by a text that may name what the match captured ($0, $1..$9,
// ${number}, ${name}; $$ is a dollar sign). Names are UTF-8, and a byte that
// is not part of a valid character is matched as a character of its own.
// Every match runs under limits, so that a pattern that backtracks without
// end gives up on a name instead of holding the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class RegexReplace {
public:
    // Compiles the pattern (ignoring letter case, by Unicode's rules, unless
    // `matchCase`) and reads the replacement. Error() says why either cannot
    // be used.
    RegexReplace(std::string_view pattern, std::string_view replacement, bool matchCase);
    ~RegexReplace();
    RegexReplace(const RegexReplace&) = delete;
    RegexReplace& operator=(const RegexReplace&) = delete;

    // Empty when the pattern and the replacement can be used.
    const std::string& Error() const { return error_; }

    enum class Outcome {
        Unchanged,  // no match
        Replaced,
        TooLong,    // the result would be longer than the limit; the name is left as it was
        TooComplex  // a match reached a limit; the name is left as it was
    };
    // Replaces every match in `name`, left to right; matches do not overlap,
    // and an empty match is followed by the next character. A name is
    // changed only when every match in it succeeded and the result is at
    // most `limit` bytes.
    Outcome Apply(std::string& name, std::size_t limit) const;

    // How many steps one match may take.
    static constexpr unsigned kMatchLimit = 1'000'000;

private:
    struct Group {
        // Several groups may share a name; the first that took part counts.
        std::vector<unsigned> numbers;
    };
    using Piece = std::variant<std::string, Group>;

    bool Compile(std::string_view pattern, bool matchCase);
    bool ReadReplacement(std::string_view replacement);
    bool AddGroupReference(std::string_view reference, std::string_view written);
    void AppendReplacement(std::string& out, std::string_view name) const;

    struct Pcre;
    std::unique_ptr<Pcre> pcre_;
    std::vector<Piece> replacement_;
    std::string error_;
};
