#include "app/window/GuiRunHost.h"

#include <QCoreApplication>

#include "app/window/ChartExport.h"

namespace vexa {

void TGuiRunHost::SaveChartPicture(const std::string& stem) {
    SaveChartSvg(chart_, OutputPath(stem));
}

// The chart and the brain picture follow the run here, once per event pass: the chart draws the
// points added since and its axes take their ranges, and the picture, whose painting the brain
// map holds back, is painted as it is shown.
void TGuiRunHost::ProcessEvents() {
    chart_.Flush();
    brainImage_.update();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace vexa
