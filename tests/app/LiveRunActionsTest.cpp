// "Learn EEG" started from the window over several lags, lengths and networks with a model that
// repaints live, while the user works the brain view and the chart in between vectors: the
// pictures, the copies, the result files and the log are exactly what painting the picture after
// every vector gives.
//
// With VEXA_PAINTING_DUMP set to a directory, each scenario's pictures, copies, files and log
// are written there too, so that two builds can be compared byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "runs/EEGLearnRun.h"
#include "runs/LearnRunFixture.h"
#include "runs/ModelCreation.h"

namespace vexa {
namespace {

// Counts the window's event passes: one tick per pass, whatever else the pass handles.
class TPassCounter final : public QObject {
  public:
    explicit TPassCounter(std::function<void(int pass)> onPass) : onPass_(std::move(onPass)) {
        Post();
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        onPass_(++passes_);
        // Posted while the pass delivers its events, it waits for the next pass.
        Post();
        return true;
    }

  private:
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

    std::function<void(int)> onPass_;
    int passes_ = 0;
};

struct TScenario {
    const char* Name;
    TCenterType Kind;
    int Count;
    bool Linear;
    // Shown, the window paints the picture at every pass.
    bool Shown = false;
};

const TScenario kScenarios[] = {
    {"linear-clusters30", TCenterType::ctCluster, 30, true},
    {"perceptron-lobes", TCenterType::ctLobe, 0, false},
    {"shown-linear-structures", TCenterType::ctStructure, 0, true, true},
};

// What the run leaves: pictures and copies by when they were taken, files by name with the run's
// time stamp taken out, the log's lines, the labels of the brain view and refused commands.
struct TOutcome {
    std::map<std::string, QImage> Pictures;
    std::map<std::string, std::string> Files;
    std::vector<std::string> Log;
    QStringList Labels;
    QStringList Messages;
};

void MouseOnPicture(TVEXAForm& form, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(form.imBrain->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(form.imBrain, &event);
}

void ClickPicture(TVEXAForm& form, QPoint at) {
    MouseOnPicture(form, QEvent::MouseButtonPress, at);
    MouseOnPicture(form, QEvent::MouseButtonRelease, at);
}

void ChoosePlane(TVEXAForm& form, int index) {
    form.cbPlane->setCurrentIndex(index);
    emit form.cbPlane->activated(index);
}

QImage Clipboard() {
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
}

// The user's actions, by the event pass they come in.
std::map<int, std::function<void(TVEXAForm&, TOutcome&)>> Actions() {
    return {
        {30, [](TVEXAForm& f, TOutcome&) { f.ScrollBar1->setValue(35); }},
        {75,
         [](TVEXAForm& f, TOutcome&) {
             ClickPicture(f, {363, 90});
         }},
        {120, [](TVEXAForm& f, TOutcome&) { f.ScrollBar2->setValue(60); }},
        {160, [](TVEXAForm& f, TOutcome&) { f.cbRepainting->click(); }},  // on
        {185, [](TVEXAForm& f, TOutcome&) { f.cbRepainting->click(); }},  // off
        {230, [](TVEXAForm& f, TOutcome&) { f.cbRepainting->click(); }},  // on again
        {260, [](TVEXAForm& f, TOutcome&) { ChoosePlane(f, 1); }},
        {300, [](TVEXAForm& f, TOutcome&) { f.ScrollBar1->setValue(-20); }},
        {350, [](TVEXAForm& f, TOutcome&) { f.btDrawVEXA->click(); }},
        {400,
         [](TVEXAForm& f, TOutcome& o) {
             f.btCopyMap->click();
             o.Pictures["copy 400"] = Clipboard();
         }},
        {450, [](TVEXAForm& f, TOutcome&) { f.btClearGraph->click(); }},
        {500,
         [](TVEXAForm& f, TOutcome&) {
             MouseOnPicture(f, QEvent::MouseMove, {100, 300});
         }},
        {700,
         [](TVEXAForm& f, TOutcome&) {
             ClickPicture(f, {110, 330});
         }},
        {701, [](TVEXAForm& f, TOutcome&) { ChoosePlane(f, 2); }},
        {702, [](TVEXAForm& f, TOutcome&) { f.ScrollBar1->setValue(10); }},
        {900,
         [](TVEXAForm& f, TOutcome& o) {
             f.btCopyMap->click();
             o.Pictures["copy 900"] = Clipboard();
         }},
        {1100, [](TVEXAForm& f, TOutcome&) { f.ScrollBar2->setValue(400); }},
        {1300, [](TVEXAForm& f, TOutcome&) { f.btDrawVEXA->click(); }},
        {1301, [](TVEXAForm& f, TOutcome&) { f.btClearGraph->click(); }},
        {1500,
         [](TVEXAForm& f, TOutcome&) {
             ClickPicture(f, {300, 60});
         }},
    };
}

// Passes after which the picture is looked at.
const std::set<int> kLooks = {1,   2,   31,  76,  121, 161,  190,  231,  261,
                              351, 401, 451, 600, 703, 1000, 1301, 1501, 1800};

// The run's time stamp, one of the two taken around it, as "STAMP".
std::string WithoutStamp(std::string text, const std::string (&stamps)[2]) {
    for (const std::string& stamp : stamps)
        for (std::size_t at = text.find(stamp); at != std::string::npos; at = text.find(stamp, at))
            text.replace(at, stamp.size(), "STAMP");
    return text;
}

// One run of the scenario. With everyPass the picture is read at every event pass, so each
// vector is painted before the next one comes; otherwise only when someone looks.
TOutcome RunScenario(const TScenario& scenario, bool everyPass) {
    SetRandomizeSeedForTests(4242);
    test::TempDir dir;
    TVEXAForm form;
    TOutcome outcome;
    form.SetErrorReporter([&outcome](const QString& message) { outcome.Messages << message; });
    TAppState& state = form.State();
    state.SetOutputDir(dir.Path());
    state.EEGArr = test::OpenRecording(dir, 600);
    auto model =
        test::MakeModel(*state.EEGArr, scenario.Linear, dir, scenario.Kind, scenario.Count);
    BindBrainDrawing(*model, &form.imBrain->Canvas(), form.ScrollBar2->value());
    state.VEXAMap = model;
    form.SetButtons(true);
    if (scenario.Shown) form.show();
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"StepEEG", "1"},
                                                                    {"MaxStepEEG", "2"},
                                                                    {"Num_Cycles", "2"},
                                                                    {"Num_Net", "2"},
                                                                    {"ShagOut", "10"},
                                                                    {"StartSample", "20"},
                                                                    {"L_EEG", "40"},
                                                                    {"Step_L_EEG", "40"},
                                                                    {"L_EEGMax", "80"}})
        form.Params().SetValue(key, value);

    const auto actions = Actions();
    TPassCounter counter([&](int pass) {
        if (everyPass || kLooks.contains(pass)) {
            const QImage& shown = form.imBrain->Image();
            if (kLooks.contains(pass))
                outcome.Pictures["pass " + std::to_string(pass)] = shown.copy();
        }
        if (const auto action = actions.find(pass); action != actions.end())
            action->second(form, outcome);
    });
    form.Host().SetYieldInterval(std::chrono::steady_clock::duration::zero());
    const std::string before = RunStamp(form.Host().Now());
    form.btLearnEEG->click();
    const std::string stamps[2] = {before, RunStamp(form.Host().Now())};

    outcome.Pictures["last"] = form.imBrain->Image().copy();
    for (const std::string& line : form.Log().Lines())
        outcome.Log.push_back(WithoutStamp(line, stamps));
    for (const QLabel* label :
         {form.Label1, form.Label2, form.Label3, form.LbX, form.LbY, form.LbZ, form.Label7})
        outcome.Labels << label->text();
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name == "rec.eeg" || name == "rec.exp") continue;
        outcome.Files[WithoutStamp(name, stamps)] = WithoutStamp(dir.Read(name), stamps);
    }
    SetRandomizeSeedForTests(std::nullopt);
    return outcome;
}

void Dump(const std::filesystem::path& to, const TOutcome& outcome) {
    std::filesystem::create_directories(to);
    const auto write = [&to](const std::string& name, const char* data, std::size_t size) {
        std::ofstream(to / name, std::ios::binary).write(data, static_cast<std::streamsize>(size));
    };
    for (const auto& [when, picture] : outcome.Pictures) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        const std::string header =
            std::to_string(rgb.width()) + "x" + std::to_string(rgb.height()) + "\n";
        std::string bytes = header;
        bytes.append(reinterpret_cast<const char*>(rgb.constBits()),
                     static_cast<std::size_t>(rgb.sizeInBytes()));
        write("picture " + when + ".raw", bytes.data(), bytes.size());
    }
    for (const auto& [name, bytes] : outcome.Files)
        write("file " + name, bytes.data(), bytes.size());
    std::string text;
    for (const std::string& line : outcome.Log)
        text += line + "\n";
    write("log.txt", text.data(), text.size());
    const std::string labels =
        (outcome.Labels.join("\n") + "\n--\n" + outcome.Messages.join("\n")).toStdString();
    write("labels.txt", labels.data(), labels.size());
}

TEST(LiveRunActionsTest, WhatTheUserSeesAndGetsIsWhatPaintingAfterEveryVectorGives) {
    for (const TScenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.Name);
        const TOutcome atOnce = RunScenario(scenario, true);
        const TOutcome held = RunScenario(scenario, false);
        if (const char* dump = std::getenv("VEXA_PAINTING_DUMP"))
            Dump(std::filesystem::path(dump) / scenario.Name, held);

        EXPECT_TRUE(held.Messages.isEmpty()) << held.Messages.join("; ").toStdString();
        ASSERT_EQ(held.Pictures.size(), atOnce.Pictures.size());
        for (const auto& [when, picture] : atOnce.Pictures)
            EXPECT_TRUE(held.Pictures.at(when) == picture) << when;
        EXPECT_EQ(held.Files, atOnce.Files);
        EXPECT_EQ(held.Log, atOnce.Log);
        EXPECT_EQ(held.Labels, atOnce.Labels);

        // The run reached the last look, and the actions changed the picture.
        ASSERT_TRUE(held.Pictures.contains("pass 1800"));
        EXPECT_FALSE(held.Pictures.at("pass 2") == held.Pictures.at("pass 31"));
        EXPECT_FALSE(held.Pictures.at("copy 400") == held.Pictures.at("copy 900"));
    }
}

}  // namespace
}  // namespace vexa
