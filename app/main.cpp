// The program: the main window on the system's number format, then the event loop until the
// window closes.
#include <QApplication>
#include <QLocale>

#include "app/ProgramSetup.h"
#include "app/window/MainWindow.h"
#include "numerics/NumberText.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    vexa::SetDecimalSeparator(vexa::DecimalSeparatorOf(QLocale::system()));
    vexa::TVEXAForm form;
    form.show();
    return application.exec();
}
