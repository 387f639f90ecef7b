// The program: the main window on the system's number format, then the event loop until the
// window closes. A limit on file size makes a save fail with its error rather than end the
// program.
#include <QApplication>
#include <QLocale>

#include "app/ProgramSetup.h"
#include "app/window/MainWindow.h"
#include "app/window/ResultsWindow.h"
#include "numerics/NumberText.h"

int main(int argc, char** argv) {
    vexa::IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    vexa::SetDecimalSeparator(vexa::DecimalSeparatorOf(QLocale::system()));
    vexa::TVEXAForm form;
    // The results window with the learning thread's buttons: made at start, never shown.
    vexa::TForm1 form1(form.NetThread());
    form.show();
    return application.exec();
}
