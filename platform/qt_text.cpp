// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_text.h"

#include "engine/text_utils.h"

namespace {

// Added to a stray byte, this gives the escape unit: byte 0xE9 becomes U+DCE9.
constexpr char16_t kEscapedByteBase = 0xDC00;

}  // namespace

QString ToQString(std::string_view text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(text, at);
        const auto byte = static_cast<unsigned char>(text[at]);
        // A one-byte step on a byte of 0x80 or above is a byte that begins no valid sequence. It
        // is escaped rather than handed to fromUtf8, which would turn it into U+FFFD and lose it.
        if (length == 1 && byte >= 0x80) {
            result += QChar(static_cast<char16_t>(kEscapedByteBase + byte));
        } else {
            result += QString::fromUtf8(text.data() + at, static_cast<qsizetype>(length));
        }
        at += length;
    }
    return result;
}

std::string FromQString(const QString& text) {
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendCharacter(QChar::surrogateToUcs4(unit, text[i + 1].unicode()), result);
            ++i;
        } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
            result += static_cast<char>(unit - kEscapedByteBase);
        } else if (QChar::isSurrogate(unit)) {
            AppendCharacter(0xFFFD, result);
        } else {
            AppendCharacter(unit, result);
        }
    }
    return result;
}
