#include "error_report.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <optional>

#include "keyboard_focus.h"
#include "quoted_text.h"
#include "screen_placement.h"
#include "window_style.h"

namespace texmap {

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);  // a field's text is shown as typed, never as markup
    box->setModal(true);
    // The window's look; the box takes its icon from the new style itself,
    // but its button was made under the application's style and keeps what
    // that style gave it.
    ApplyWindowStyle(box.get());
    if (!box->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, box.get()))
        for (QAbstractButton* button : box->buttons()) button->setIcon(QIcon());
    CentreOnScreenWhenShown(box.get());
    TakeKeyboardWhileShown(box.get());
    return box;
}

TMessageShower& MessageShower() {
    static TMessageShower shower = [](QMessageBox::Icon icon, const QString& title, const QString& text) {
        MakeMessageBox(icon, title, text)->exec();
    };
    return shower;
}

namespace {

struct TReportedFailure {
    QString message;
    QStringList inputs;
    bool operator==(const TReportedFailure&) const = default;
};

// The failure told last (or queued to be told). While the inputs stay the
// same, a paint that fails again is that same failure: closing the box may
// repaint the window, and telling it again would open the next box, without end.
std::optional<TReportedFailure> lastReported;

}  // namespace

void ReportHandlerError(const QString& report, TReportRule rule, const QStringList& inputs,
                        std::function<void()> afterShown) {
    TReportedFailure failure{report, inputs};
    if (rule == TReportRule::UnlessRepeated && lastReported == failure) return;
    lastReported = failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [report, afterShown = std::move(afterShown)] {
            MessageShower()(QMessageBox::Critical, ApplicationTitle(), report);
            if (afterShown) afterShown();
        },
        Qt::QueuedConnection);
}

QString QuotedFieldText(const QString& text) {
    // The shared quoting keeps only the two ends of a very long text, so
    // the measuring here never takes long.
    const QString shown = QString::fromStdString(texmap::QuotedFieldText(text.toStdString()));
    const QFontMetrics metrics(WindowFont());  // the font MakeMessageBox gives every box
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = std::min(480, screen != nullptr ? screen->availableGeometry().width() / 2 : 480);
    return metrics.elidedText(shown, Qt::ElideMiddle, width);
}

void ForgetReportedFailure() { lastReported.reset(); }

}  // namespace texmap
