// The run host of the program: a yield lets the window handle pending events (the stop button
// among them) and shows the brain picture and the chart as they stand; chart pictures come from
// the chart view.
#pragma once

#include <QWidget>

#include "app/window/ChartView.h"
#include "runs/RunHost.h"

namespace vexa {

class TGuiRunHost final : public TRunHost {
  public:
    // brainImage is repainted at each event run, so a run that paints the model shows it live.
    TGuiRunHost(TAppState& state, TChartView& chart, QWidget& brainImage)
        : TRunHost(state), chart_(chart), brainImage_(brainImage) {}

    void SaveChartPicture(const std::string& stem) override;

  protected:
    void ProcessEvents() override;

  private:
    TChartView& chart_;
    QWidget& brainImage_;
};

}  // namespace vexa
