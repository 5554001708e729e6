// texmap: the texture-mapping demonstration window.
#include <QApplication>
#include <QIcon>

#include "texture_form.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/texmap/texmap.ico")));
    new texmap::TForm1;  // stores itself in Form1
    texmap::Form1->show();
    const int exitCode = QApplication::exec();
    delete texmap::Form1;
    return exitCode;
}
