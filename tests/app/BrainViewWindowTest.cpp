// The brain view's controls and the log listings as the window wires them, with a model bound to
// the brain picture as the creation dialog binds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "numerics/Random.h"
#include "runs/BrainViewCommands.h"
#include "runs/TextOutputs.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

constexpr int kFronthal = 0;
constexpr int kSagital = 1;

const TArrayLeads kSites{TLeads::Fp1, TLeads::Fp2, TLeads::F3, TLeads::F4,
                         TLeads::Cz,  TLeads::Pz,  TLeads::O1, TLeads::O2};

class BrainViewWindowTest : public testing::Test {
  protected:
    BrainViewWindowTest() {
        SetRandomizeSeedForTests(5150);
        form.SetErrorReporter([this](const QString& message) { messages << message; });
        form.State().SetOutputDir(dir.Path());
    }
    ~BrainViewWindowTest() override { SetRandomizeSeedForTests(std::nullopt); }

    // A new current model, drawn on the picture the way the creation dialog draws it.
    TVEXAMap& CreateModel(TCenterType kind = TCenterType::ctLobe, int count = 14) {
        auto model =
            std::make_shared<TVEXAMap>(nullptr, kSites, kind, count, false, dir.Path().string());
        model->SetCoefLearn(0.002);
        model->InitCenterWeights(0.7);
        TBrainMap& map = model->BrainMap();
        map.SetCanvas(&form.imBrain->Canvas());
        map.SetBRect(TPlane::plSagital, {0, 0, 240, 200});
        map.SetBRect(TPlane::plFrontal, {239, 0, 439, 200});
        map.SetBRect(TPlane::plHorizontal, {0, 199, 240, 439});
        map.SetScaleRect({244, 201, 438, 301});
        map.SetTargetVoxel({0, 0, 0});
        map.SetColorGrad(10.0 / form.ScrollBar2->value());
        map.Draw3D();
        map.SetRepainting(true);
        form.State().VEXAMap = model;
        form.SetButtons(true);
        return *model;
    }

    TBrainMap& Map() { return form.State().VEXAMap->BrainMap(); }

    void MouseOnPicture(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF local(at);
        const QPointF global(form.imBrain->mapToGlobal(at));
        QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.imBrain, &event);
    }
    void Click(QPoint at) {
        MouseOnPicture(QEvent::MouseButtonPress, at);
        MouseOnPicture(QEvent::MouseButtonRelease, at);
    }
    void Move(QPoint at) { MouseOnPicture(QEvent::MouseMove, at); }

    QString Coords() const {
        return form.LbX->text() + " " + form.LbY->text() + " " + form.LbZ->text();
    }

    test::TempDir dir;
    TVEXAForm form;
    QStringList messages;
};

TEST_F(BrainViewWindowTest, SliceBarMovesTheChosenPlanesCoordinate) {
    CreateModel();
    Map().SetTargetVoxel({10, 3, 20});
    form.ScrollBar1->setValue(-14);  // "Fronthal", the start: Y
    EXPECT_EQ(Map().TargetVoxel().Y, -14.0F);
    EXPECT_EQ(form.Label7->text(), "-14");
    EXPECT_EQ(Coords(), "10 -14 20");

    form.cbPlane->setCurrentIndex(kSagital);
    emit form.cbPlane->activated(kSagital);
    form.ScrollBar1->setValue(35);
    EXPECT_EQ(Map().TargetVoxel().X, 35.0F);
    EXPECT_EQ(Map().TargetVoxel().Y, -14.0F);
    EXPECT_EQ(Map().TargetVoxel().Z, 20.0F);
    EXPECT_EQ(form.Label7->text(), "35");
    EXPECT_EQ(form.LbX->text(), "35");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrainViewWindowTest, ColorBarSetsTheGainAndRepaintingFollowsTheBox) {
    CreateModel();
    EXPECT_EQ(Map().ColorGrad(), 10.0 / 128);  // as the creation dialog set it
    form.ScrollBar2->setValue(64);
    EXPECT_EQ(Map().ColorGrad(), 1.0);
    form.ScrollBar2->setValue(128);
    EXPECT_EQ(Map().ColorGrad(), 0.5);

    ASSERT_TRUE(Map().Repainting());
    form.cbRepainting->setChecked(true);
    EXPECT_TRUE(Map().Repainting());
    form.cbRepainting->setChecked(false);
    EXPECT_FALSE(Map().Repainting());
    EXPECT_FALSE(Map()[0].Repainting());
}

TEST_F(BrainViewWindowTest, ClickPicksAVoxelAndTheMouseShowsCoordinates) {
    CreateModel();
    Map().SetTargetVoxel({10, 3, 20});
    Click({339, 100});  // the frontal view's centre reads row 738, (-3, 3, -6)
    EXPECT_EQ(Map().TargetVoxel().X, -3.0F);
    EXPECT_EQ(Map().TargetVoxel().Z, -6.0F);
    EXPECT_EQ(form.Label1->text().toStdString(), Map()[738].LobeName());
    EXPECT_EQ(form.Label2->text().toStdString(), Map()[738].StructureName());
    EXPECT_EQ(form.Label3->text().toStdString(), Map()[738].BrodmanAreaName());
    EXPECT_EQ(Coords(), "X X X");  // a click leaves them

    const QImage before = form.imBrain->Image().copy();
    const QPoint sagital(130, 90);
    const std::optional<TCoordTexts> under = CoordTextsAt(Map(), sagital.x(), sagital.y());
    ASSERT_TRUE(under.has_value());
    const QString expected = QString::fromStdString(under->X + " " + under->Y + " " + under->Z);
    Move(sagital);
    EXPECT_EQ(Coords(), expected);
    EXPECT_EQ(form.imBrain->Image(), before);  // the picture stays as it was
    EXPECT_EQ(Map().TargetVoxel().Z, -6.0F);

    Move({300, 420});  // below the scale, in no view: the last coordinates stay
    EXPECT_EQ(Coords(), expected);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrainViewWindowTest, WithoutAModelOnlyTheSliceLabelFollowsItsBar) {
    const QImage before = form.imBrain->Image().copy();
    form.ScrollBar1->setValue(20);
    form.ScrollBar2->setValue(300);
    emit form.cbPlane->activated(kFronthal);
    form.cbRepainting->setChecked(true);
    Click({339, 100});
    Move({339, 100});
    EXPECT_EQ(form.Label7->text(), "20");
    EXPECT_EQ(Coords(), "X X X");
    EXPECT_EQ(form.Label1->text(), "<>");
    EXPECT_EQ(form.imBrain->Image(), before);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrainViewWindowTest, CopyMapPutsThePictureOnTheClipboard) {
    CreateModel();
    QGuiApplication::clipboard()->clear();
    form.btCopyMap->click();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(448, 443));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), form.imBrain->Image());
}

// ---- The listings

TEST_F(BrainViewWindowTest, ListingsWithoutAModelOrRecordingsSayWhatIsMissing) {
    form.SetButtons(true);
    form.btGetVectorEEG->click();
    form.btDists->click();
    form.btGetResist->click();
    form.btGetEEG->click();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0], "VEXA not Created");
    EXPECT_EQ(messages[1], "VEXA not Created");
    EXPECT_EQ(messages[2], "VEXA not Created");
    EXPECT_TRUE(messages[3].contains("OpenEEG"));
    EXPECT_EQ(form.Log().Count(), 1u);
}

TEST_F(BrainViewWindowTest, PotentialsAndLeadFieldGoToTheLog) {
    TVEXAMap& model = CreateModel();
    form.btGetVectorEEG->click();
    form.btGetResist->click();
    const std::vector<std::string> lines = form.Log().Lines();
    ASSERT_EQ(lines.size(), 1 + 1 + 2 + 1 + 2394 + 14u);
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ';'), model.Leads().Count());
    EXPECT_EQ(lines[2], "For Cluster matrix");
    EXPECT_EQ(lines[3], "X;Y;Z;Fp1;Fp2;F3;F4;Cz;Pz;O1;O2");
    EXPECT_FALSE(form.State().RunActive());
    EXPECT_TRUE(messages.isEmpty());
}

// While the distance matrix is listed the window handles events: commands that would replace
// the model or list another table in its midst are refused, and StopLearn ends the listing.
TEST_F(BrainViewWindowTest, TheDistanceListingCountsAsARunAndStops) {
    CreateModel();
    form.State().flStop = true;  // left over from an earlier run
    QTimer::singleShot(0, &form, [this] {
        form.btCreateVEXA->click();
        form.btGetResist->click();  // another table in its midst
        QTimer::singleShot(0, form.btStopLearn, &QPushButton::click);
    });
    form.btDists->click();
    const std::size_t lines = form.Log().Count();
    EXPECT_GT(lines, 1 + 2u);  // the stale stop did not end it
    EXPECT_LT(lines, 1 + 2394u);
    EXPECT_FALSE(form.State().RunActive());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(
        "\"Add New VEXAMap\" cannot be used while \"Матрица расстояний\" is running"));
    EXPECT_TRUE(messages[1].startsWith("\"Матрица сопротивлений\" cannot be used while"));
}

// The distance rows reach the pane a batch at a time, from the first batch on, with the
// window's events served after each: a pass never waits for more rows than one batch.
TEST_F(BrainViewWindowTest, TheDistanceListingLetsEventsRunAfterEveryBatchOfRows) {
    CreateModel();
    const QTextDocument* pane = form.Memo1->document();
    // Posted again from each pass, so it runs once in every pass of the events.
    std::vector<int> seen;
    std::function<void()> probe = [&] {
        seen.push_back(pane->blockCount());
        if (seen.size() == 12)
            form.btStopLearn->click();
        else
            QMetaObject::invokeMethod(&form, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&form, probe, Qt::QueuedConnection);
    form.btDists->click();
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.front(), 1);  // the log's first line
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i] - seen[i - 1], kDistanceBatchRows) << i;
    // StopLearn ended it after the batch under way.
    const std::vector<std::string> lines = form.Log().Lines();
    ASSERT_LT(lines.size(), 1 + 2394u);
    EXPECT_EQ((lines.size() - 1) % kDistanceBatchRows, 0u);
    EXPECT_EQ(lines.back(), MatrixRowLine(Map().GetDistRow(static_cast<int>(lines.size()) - 2)));
    EXPECT_FALSE(form.State().RunActive());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

// Inside a run's yield a listing writes at once and leaves the run as it is.
TEST_F(BrainViewWindowTest, DuringARunAListingWritesAtOnce) {
    CreateModel();
    bool stillRunning = false;
    form.StartRun("Learn EEG", [&] {
        form.btGetResist->click();
        stillRunning = form.State().ActiveRun() == "Learn EEG";
    });
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(form.Log().Count(), 1 + 2 + 1 + 2394 + 14u);
    EXPECT_TRUE(messages.isEmpty());
}

// With VEXA_SCREENSHOT_VIEW set, the window with a drawn model and its controls used is written
// there for a look by eye.
TEST_F(BrainViewWindowTest, RendersAModelWithTheControlsUsed) {
    TVEXAMap& model = CreateModel(TCenterType::ctCluster, 30);
    TArray1D input(kSites.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = (i % 2 == 0 ? 1.0 : -1.0) * (0.5 + 0.25 * static_cast<double>(i));
    model.Activate(input);  // repainting: the centres paint their voxels
    form.show();
    form.cbPlane->setCurrentIndex(kSagital);
    emit form.cbPlane->activated(kSagital);
    form.ScrollBar1->setValue(-17);
    form.ScrollBar2->setValue(20);
    Click({339 - 24, 100 - 30});
    Move({120, 300});
    form.btGetVectorEEG->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(Map().ColorGrad(), 64.0 / 20);
    EXPECT_NE(form.Label1->text(), "<>");
    EXPECT_NE(form.LbX->text(), "X");
    const QPixmap picture = form.grab();
    EXPECT_EQ(picture.size(), TVEXAForm::kClientSize);
    if (const char* path = std::getenv("VEXA_SCREENSHOT_VIEW"))
        picture.save(QString::fromUtf8(path));
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
}  // namespace vexa
