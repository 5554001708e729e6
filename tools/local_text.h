// Text between texmap-render and the system. Arguments and file names are
// bytes, not text: a name that is not valid in the locale's encoding still
// names exactly one file. System error texts and everything written to the
// terminal are in the locale's encoding.
#pragma once

#include <QByteArray>
#include <QString>

namespace texmap {

// An argument as text. Under a UTF-8 locale its valid UTF-8 sequences are
// decoded, under any other only ASCII; every other byte b becomes the lone
// surrogate U+DC00 + b, which no decoded text contains, so ArgumentBytes
// gives the argument back byte for byte.
QString ArgumentText(const QByteArray& bytes);

// The bytes of an ArgumentText (and of any text: the rest is UTF-8).
QByteArray ArgumentBytes(const QString& text);

// The system's text for an errno value (strerror), read in the locale's
// encoding.
QString SystemErrorText(int error);

// Text as the terminal takes it: the locale's encoding, with the bytes an
// argument kept written back as they were.
QByteArray TerminalBytes(const QString& text);

}  // namespace texmap
