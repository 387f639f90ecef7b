// "Learn EEG" with a model that repaints live, as the creation dialog leaves it: whenever the
// picture is shown, copied or clicked during the run, and after it, it is exactly what painting
// it after every vector gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <functional>
#include <map>
#include <set>

#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "runs/EEGLearnRun.h"
#include "runs/LearnRunFixture.h"
#include "runs/ModelCreation.h"

namespace vexa {
namespace {

// Lets the test act at each event pass of the run, numbered from 1.
class TScriptedHost final : public TRunHost {
  public:
    explicit TScriptedHost(TAppState& state) : TRunHost(state) {
        SetYieldInterval(std::chrono::steady_clock::duration::zero());
    }
    void SaveChartPicture(const std::string&) override {}

    std::function<void(int pass)> OnEvents;

  protected:
    void ProcessEvents() override { OnEvents(++passes_); }

  private:
    int passes_ = 0;
};

constexpr int kCopyPass = 50;    // a learning pass of the first cycle
constexpr int kClickPass = 100;  // the check pass of the second cycle
const std::set<int> kLooks = {1, 2, 37, 80, 81, 99, 123, 160};

// What was seen of the picture during and after one run.
struct TSeen {
    std::map<int, QImage> Shown;  // at the passes of kLooks
    QImage Copied;                // "CopyMap" at kCopyPass
    QImage AfterClick;            // after a click on the frontal view at kClickPass
    QImage Last;
};

// One run of 2 cycles of 40 vectors in each pass, painting a 30-cluster model whose squares
// overlap their neighbours'. With everyPass the picture is read at every event pass, so each
// vector is painted before the next one comes; otherwise only when the test looks.
TSeen RunWatching(bool everyPass) {
    SetRandomizeSeedForTests(2718);
    test::TempDir dir;
    TVEXAForm form;
    QStringList messages;
    form.SetErrorReporter([&messages](const QString& message) { messages << message; });
    TAppState& state = form.State();
    state.SetOutputDir(dir.Path());
    state.EEGArr = test::OpenRecording(dir, 400);
    auto model =
        test::MakeModel(*state.EEGArr, test::kLinearModel, dir, TCenterType::ctCluster, 30);
    BindBrainDrawing(*model, &form.imBrain->Canvas(), form.ScrollBar2->value());
    state.VEXAMap = model;
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"StepEEG", "1"},
                                                                    {"MaxStepEEG", "1"},
                                                                    {"Num_Cycles", "2"},
                                                                    {"Num_Net", "1"},
                                                                    {"ShagOut", "10"},
                                                                    {"StartSample", "20"},
                                                                    {"L_EEG", "40"},
                                                                    {"L_EEGMax", "40"}})
        form.Params().SetValue(key, value);

    TSeen seen;
    TScriptedHost host(state);
    host.OnEvents = [&](int pass) {
        if (everyPass || kLooks.contains(pass)) {
            const QImage shown = form.imBrain->Image().copy();
            if (kLooks.contains(pass)) seen.Shown[pass] = shown;
        }
        if (pass == kCopyPass) {
            form.btCopyMap->click();
            seen.Copied =
                QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        }
        if (pass == kClickPass) {
            const QPoint at(339 + 24, 100 - 10);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, QPointF(at), QPointF(form.imBrain->mapToGlobal(at)),
                                  Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(form.imBrain, &event);
            }
            seen.AfterClick = form.imBrain->Image().copy();
        }
    };
    TEEGLearnRun(TRunContext{state, form.Params(), form.Log(), form.Chart(), host}).Execute();
    seen.Last = form.imBrain->Image().copy();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    SetRandomizeSeedForTests(std::nullopt);
    return seen;
}

TEST(LivePaintingTest, ThePictureIsWhatPaintingAfterEveryVectorGives) {
    const TSeen everyVector = RunWatching(true);
    const TSeen looked = RunWatching(false);

    ASSERT_EQ(looked.Shown.size(), kLooks.size());
    for (const int pass : kLooks)
        EXPECT_TRUE(looked.Shown.at(pass) == everyVector.Shown.at(pass)) << "pass " << pass;
    EXPECT_TRUE(looked.Copied == everyVector.Copied);
    EXPECT_TRUE(looked.AfterClick == everyVector.AfterClick);
    EXPECT_TRUE(looked.Last == everyVector.Last);

    // The run did paint: the picture changes from vector to vector and with the click.
    EXPECT_FALSE(everyVector.Shown.at(1) == everyVector.Shown.at(2));
    EXPECT_FALSE(everyVector.Shown.at(81) == everyVector.Copied);
    EXPECT_FALSE(everyVector.AfterClick == everyVector.Shown.at(99));
}

}  // namespace
}  // namespace vexa
