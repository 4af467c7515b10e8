// SPDX-License-Identifier: GPL-3.0-or-later
// How quorvel-cli's --help reads: plain words, lines that fit 80 columns,
// both forms of use and worked examples.
#pragma once

namespace CLI {
class App;
}

// Gives `app` the help of quorvel-cli: the usages, each option's text wrapped
// beside its name, the worked examples and the exit statuses.
void UseHelpLayout(CLI::App& app);
