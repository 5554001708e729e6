// texmap: the texture-mapping demonstration window.
#include <QApplication>
#include <QIcon>

#include "texture_form.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/texmap/texmap.ico")));
    return texmap::RunMainWindow();
}
