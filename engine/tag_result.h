// SPDX-License-Identifier: GPL-3.0-or-later
// What one tag gives: its text, or nothing when it cannot be evaluated (the
// expansion then puts the error marker in its place and notes the failure).
#pragma once

#include <optional>
#include <string>

using TagResult = std::optional<std::string>;
