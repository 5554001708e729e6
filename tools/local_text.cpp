#include "local_text.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>

namespace texmap {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscape(char16_t unit) { return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF; }

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
}

// The length of the well-formed UTF-8 sequence at data[at] (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
int Utf8SequenceLength(const unsigned char* data, qsizetype size, qsizetype at) {
    const unsigned char lead = data[at];
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > size) return 0;
    if (data[at + 1] < low || data[at + 1] > high) return 0;
    for (int i = 2; i < length; ++i)
        if (data[at + i] < 0x80 || data[at + i] > 0xBF) return 0;
    return length;
}

// Converts between the locale's encoding and UTF-8; the text unchanged when
// the conversion is not available. Characters the target cannot show are
// transliterated or become '?'.
QByteArray Convert(const QByteArray& text, const char* to, const char* from) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return text;
    QByteArray result;
    QByteArray input = text;
    char* in = input.data();
    std::size_t inLeft = static_cast<std::size_t>(input.size());
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<qsizetype>(out - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte or character that does not convert: skip it.
            result.append('?');
            ++in;
            --inLeft;
        }
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(converter, nullptr, nullptr, &out, &outLeft);
    result.append(buffer, static_cast<qsizetype>(out - buffer));
    iconv_close(converter);
    return result;
}

}  // namespace

QString ArgumentText(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const bool utf8 = LocaleIsUtf8();
    QString text;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int length = utf8 ? Utf8SequenceLength(data, bytes.size(), at) : (data[at] < 0x80 ? 1 : 0);
        if (length == 0) {
            text.append(QChar(static_cast<char16_t>(kEscapeBase + data[at])));
            ++at;
        } else {
            text.append(QString::fromUtf8(bytes.constData() + at, length));
            at += length;
        }
    }
    return text;
}

namespace {

// The text's bytes: each run between kept bytes as `encode` turns it into
// bytes, each kept byte (an escape of ArgumentText) as it was.
template <class TEncode>
QByteArray EscapedBytes(const QString& text, TEncode&& encode) {
    QByteArray bytes;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart) bytes.append(encode(text.mid(runStart, end - runStart)));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A high surrogate followed by a low one is one character, never an escape.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!IsEscape(unit)) continue;
        flush(i);
        bytes.append(static_cast<char>(unit - kEscapeBase));
        runStart = i + 1;
    }
    flush(text.size());
    return bytes;
}

}  // namespace

QByteArray ArgumentBytes(const QString& text) {
    return EscapedBytes(text, [](const QString& run) { return run.toUtf8(); });
}

QString SystemErrorText(int error) {
    const QByteArray text(std::strerror(error));
    if (LocaleIsUtf8()) return QString::fromUtf8(text);
    return QString::fromUtf8(Convert(text, "UTF-8", nl_langinfo(CODESET)));
}

QByteArray TerminalBytes(const QString& text) {
    if (LocaleIsUtf8()) return ArgumentBytes(text);
    // Each run of text converted to the locale's encoding.
    const QByteArray target = QByteArray(nl_langinfo(CODESET)) + "//TRANSLIT";
    return EscapedBytes(text, [&](const QString& run) { return Convert(run.toUtf8(), target.constData(), "UTF-8"); });
}

}  // namespace texmap
