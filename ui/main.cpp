// texmap: the texture-mapping demonstration window.
#include <QApplication>
#include <QIcon>

#include <string>
#include <vector>

#include "grey_display.h"
#include "texture_form.h"

int main(int argc, char** argv) {
    // On an 8-bit X display, the grey-scale visual: the only one Qt paints on.
    std::vector<std::string> extra = texmap::GreyVisualArguments();
    std::vector<char*> arguments(argv, argv + argc);
    for (std::string& argument : extra) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    int count = static_cast<int>(arguments.size()) - 1;

    QApplication application(count, arguments.data());
    texmap::GiveGreyWindowsAGreyColourMap();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/texmap/texmap.ico")));
    return texmap::RunMainWindow();
}
