#include "app/window/GuiRunHost.h"

#include <QCoreApplication>

#include "app/window/ChartExport.h"

namespace vexa {

void TGuiRunHost::SaveChartPicture(const std::string& stem) {
    SaveChartSvg(chart_, OutputPath(stem));
}

void TGuiRunHost::ProcessEvents() {
    brainImage_.update();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace vexa
