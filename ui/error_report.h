// How the window tells the user about errors and notices: modal message
// boxes titled with the application's title.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace texmap {

// The application's title, from the program file's path: the file name
// without its folder and without everything from its first full stop on,
// with every character after the first in lower case ("/usr/bin/texmap"
// gives "texmap", "TEXMAP.EXE" gives "Texmap").
QString ApplicationTitle(const QString& programPath);

// ApplicationTitle of the running program.
QString ApplicationTitle();

// A modal box with one "OK" button: the stop icon for errors, the
// information icon for notices; in the window's style and font, centred on
// the screen with its frame; it takes the keyboard while shown, and gives it
// back to the window that had it (keyboard_focus.h).
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text);

// Every message box goes through this one function, so tests can watch
// them without a box blocking. The default runs MakeMessageBox's box.
using TMessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
TMessageShower& MessageShower();

// How often a failure is told.
enum class TReportRule {
    Always,          // the user asked for this work (the redraw button, start-up)
    UnlessRepeated,  // the toolkit asked for it (a paint): a failure equal to the one last told is not told again
};

// Reports an error that ended an event handler: its report (the message with
// its full stop, Reported), under the stop icon, titled with the
// application's title. The box
// is shown once the current event has ended, never from inside it: a box
// opened from a paint would run a nested event loop in the middle of the
// paint. `inputs` is what the failed work read; with the message it tells
// whether a failure repeats the last one told.
// `afterShown`, when given, runs once the box has been closed.
void ReportHandlerError(const QString& report, TReportRule rule, const QStringList& inputs,
                        std::function<void()> afterShown = {});

// A field's text as the window's report quotes it: as every front end
// quotes it (quoted_text.h: on one line, control, format and bidirectional
// characters as visible symbols, so it reads left to right), and where it
// is wider than a report box shows on a line or two, its start and its end
// around an ellipsis, so that the box always fits the screen.
QString QuotedFieldText(const QString& text);

// After work that succeeded, the next failure is new even with old inputs.
void ForgetReportedFailure();

}  // namespace texmap
