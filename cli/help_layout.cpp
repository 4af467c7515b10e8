// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/help_layout.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kNameColumn = 24;

constexpr const char* kFooter = R"(Examples:
  Renumber the photos of a folder as Photo-0.jpg, Photo-1.jpg, ... after
  showing the plan and asking:
    quorvel-cli -p 'Photo-${i}.${ext;low}' ~/Pictures/holiday
  Lower-case the extensions of every file below a folder, without asking:
    quorvel-cli -r -y -p '${id}.${ext;low}' ~/Documents
  Show what would happen, as JSON for a script, and change nothing:
    quorvel-cli -n --json -p '${id;cap}.${ext}' ~/Downloads

Exit status: 0 when every row succeeded or there was nothing to do; 1 when
some rows failed, a folder below could not be read, or a question was declined;
2 for bad usage or input; 128 + N when signal N stopped the job (130: Ctrl-C).
See quorvel-cli(1) and the user manual.)";

// `text` broken at spaces into lines of at most `width` columns; a word
// longer than that keeps a line of its own.
std::string Wrapped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        if (line != 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line != 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out;
}

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() {
        column_width(kNameColumn);
        label("Positionals", "Arguments");
    }
    // The usages come first, the description after them.
    std::string make_description(const CLI::App*) const override { return {}; }
    std::string make_usage(const CLI::App* app, std::string name) const override {
        return "Usage: " + name + " [OPTIONS] PATH...\n       " + name +
               " --undo [-n] [-y] [--no-record] [--json]\n       " + name + " --recover\n\n" +
               app->get_description() + "\n";
    }
    // The value an option takes, by name; which options go together is
    // checked when they are read, and said in their texts, not here.
    std::string make_option_opts(const CLI::Option* option) const override {
        if (!option->get_option_text().empty()) return " " + option->get_option_text();
        if (option->get_type_size() == 0) return {};
        return " " + option->get_type_name();
    }
    std::string make_option_desc(const CLI::Option* option) const override {
        return Wrapped(option->get_description(), kLineWidth - kNameColumn);
    }
};

}  // namespace

void UseHelpLayout(CLI::App& app) {
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kFooter);
}
