// The model and recording commands as the main window runs them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstdlib>

#include "app/window/CreateDialog.h"
#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "numerics/Random.h"
#include "runs/RecordingFixture.h"

namespace vexa {
namespace {

// Fixture holding a main window whose error reporter collects messages in a list instead of
// showing them, with output sent to a temporary directory. dir and messages are declared so that
// both are built before the constructor body uses them.
class ModelCommandsWindowTest : public testing::Test {
  protected:
    ModelCommandsWindowTest() {
        form.SetErrorReporter([this](const QString& message) { messages << message; });
        form.State().SetOutputDir(dir.Path());
    }

    // Runs what the modal dialog should do once it is open, then lets the click go on.
    static void WhenModal(std::function<void(QWidget*)> action) {
        // A zero-delay singleShot waits for the event loop that the modal dialog's exec runs, so
        // the action only runs once the dialog is open. The click that opened the dialog blocks
        // until the action closes it.
        QTimer::singleShot(0, [action = std::move(action)] {
            QWidget* modal = QApplication::activeModalWidget();
            // ASSERT_NE returns only from this lambda, so a missing modal fails the test without
            // calling action.
            ASSERT_NE(modal, nullptr);
            action(modal);
        });
    }

    // "Add New VEXAMap" with the given items ticked and "Создать" pressed.
    void CreateModel(std::vector<int> ticked, int centerItem = 0) {
        // The ticked numbers are row indices in the dialog's lead list. activated is emitted by
        // hand because setCurrentIndex on a Qt combo box does not emit it.
        WhenModal([this, ticked, centerItem](QWidget*) {
            TVEXACreate& dialog = *form.VEXACreate;
            for (const int i : ticked)
                dialog.clLeads->item(i)->setCheckState(Qt::Checked);
            dialog.cbCenters->setCurrentIndex(centerItem);
            emit dialog.cbCenters->activated(centerItem);
            dialog.btCreate->click();
        });
        // This click opens the create dialog modally, and the queued action fills it in and
        // presses create.
        form.btCreateVEXA->click();
    }

    // Reads the weights of the model's CentersT1 layer as a vector, so two states of the model can
    // be compared for equality.
    std::vector<double> CentreWeights() {
        return test::LayerWeights(form.State().VEXAMap->CentersT1());
    }

    test::TempDir dir;
    TVEXAForm form;
    QStringList messages;
};

TEST_F(ModelCommandsWindowTest, AddNewVEXAMapCreatesDrawsAndEnablesTheModelControls) {
    // Four rows are ticked, which matches the NumChan of 4 checked below.
    CreateModel({0, 2, 22, 26});
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    ASSERT_TRUE(form.State().VEXAMap);
    EXPECT_EQ(form.State().VEXAMap->NumChan(), 4);
    EXPECT_TRUE(form.btLoad->isEnabled());
    EXPECT_TRUE(form.btCorInpOutp->isEnabled());
    // The picture: black frames, the colour scale, coloured voxels.
    const QImage& image = form.imBrain->Image();
    // Pixels at x 0 and x 438 on row 100 are expected to be black, the frames of the picture.
    EXPECT_EQ(image.pixel(0, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(438, 100), qRgb(0, 0, 0));
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A saturation above 60 (out of 255) counts coloured voxels and leaves out black,
            // white and grey, whose saturation is zero.
            if (c.saturation() > 60) ++coloured;
        }
    EXPECT_GT(coloured, 5000);
}

TEST_F(ModelCommandsWindowTest, CancellingTheFirstCreationStillEnablesTheModelControls) {
    // Rejecting the dialog leaves no model, yet the model controls still become enabled and no
    // error is reported.
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    form.btCreateVEXA->click();
    EXPECT_FALSE(form.State().VEXAMap);
    EXPECT_TRUE(form.btInitWeightsCenters->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ModelCommandsWindowTest, ModelCommandsWithoutAModelSayVEXANotCreated) {
    // SetButtons(true) enables the controls, so each click reaches its command even though no
    // model exists.
    form.SetButtons(true);
    for (QPushButton* button : {form.btInitWeightsCenters, form.btSetPar, form.BitBtn6,
                                form.btStepVEXA, form.btDrawVEXA, form.btSave}) {
        SCOPED_TRACE(button->text().toStdString());
        messages.clear();
        button->click();
        EXPECT_EQ(messages, QStringList{"VEXA not Created"});
    }
    EXPECT_EQ(form.Chart().SeriesList().size(), 1u);  // InitInWeight added no series
}

TEST_F(ModelCommandsWindowTest, OpenEEGAppendsLeadsCloseEEGKeepsThem) {
    // Cancelling the dialog changes nothing, but leaves it set for recordings.
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    form.btOpenEEG->click();
    // The cancelled open still leaves the dialog set to multiple selection and filter index 4.
    EXPECT_TRUE(form.OpenDialog1().MultiSelect());
    EXPECT_EQ(form.OpenDialog1().FilterIndex(), 4);
    EXPECT_EQ(form.clLeads->count(), 0);

    const QString file = QString::fromStdString(test::WriteRecording(dir, "rec", test::Names19()));
    form.OpenEEGFiles({file});
    // Opening the same 19-lead recording twice appends its leads again, giving 38 rows. Row 19,
    // the first lead of the second copy, is shown as "Fp1_A1".
    form.OpenEEGFiles({file});
    ASSERT_EQ(form.clLeads->count(), 38);
    EXPECT_EQ(form.clLeads->item(19)->text(), "Fp1_A1");
    // Appended leads start unticked.
    EXPECT_EQ(form.clLeads->item(37)->checkState(), Qt::Unchecked);
    form.btClose->click();
    EXPECT_FALSE(form.State().EEGArr);
    // Closing drops the recording but leaves the lead list as it was.
    EXPECT_EQ(form.clLeads->count(), 38);
    form.btClose->click();  // nothing open: nothing happens
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ModelCommandsWindowTest, MarkAllTogglesByTheFirstItem) {
    form.btMarkAll->click();  // an empty list
    form.OpenEEGFiles({QString::fromStdString(test::WriteRecording(dir, "r", {"Fp1", "Fp2"}))});
    form.clLeads->item(0)->setCheckState(Qt::Checked);
    // The first row is ticked, so MarkAll unticks every row. The next click, with the first row
    // unticked, ticks them all.
    form.btMarkAll->click();
    EXPECT_EQ(form.clLeads->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.clLeads->item(1)->checkState(), Qt::Unchecked);
    form.btMarkAll->click();
    EXPECT_EQ(form.clLeads->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.clLeads->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ModelCommandsWindowTest, InitWeightsAndSetParamsAreOneCommand) {
    CreateModel({0, 2, 22, 26});
    // Values are written with a decimal comma, and "0,4" must reach the model as 0.4.
    form.Params().SetValue("Mu", "0,4");
    form.Params().SetValue("InitWeight", "0,05");
    // Reseeding the global generator to 7 before each button makes equal weights show that both
    // buttons run the same initialisation.
    GlobalRandom().Seed(7);
    form.btInitWeightsCenters->click();
    const std::vector<double> first = CentreWeights();
    GlobalRandom().Seed(7);
    form.btSetPar->click();
    EXPECT_EQ(CentreWeights(), first);
    EXPECT_EQ(form.State().VEXAMap->CentersT1().Mu(), 0.4);
    for (const double w : first)
        EXPECT_LE(std::abs(w), 0.05);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ModelCommandsWindowTest, StepDrawAndInitInWeightWorkOnTheModel) {
    CreateModel({0, 2, 22, 26});
    const qsizetype seriesBefore = form.Chart1->chart()->series().size();
    // CurNumPoint is set to 9 so that the test can see BitBtn6 reset it to 0 while adding one
    // chart series.
    form.State().Run.CurNumPoint = 9;
    form.BitBtn6->click();
    EXPECT_EQ(form.Chart1->chart()->series().size(), seriesBefore + 1);
    EXPECT_EQ(form.State().Run.CurNumPoint, 0);

    form.btDrawVEXA->click();
    form.btStepVEXA->click();
    const std::vector<std::string> last = form.Log().LastLines(2);
    ASSERT_EQ(last.size(), 2u);
    // The step logs a header of a leading semicolon followed by the names of the four ticked
    // leads, then the prediction line from GetPredictStr.
    EXPECT_EQ(last[0], ";Fp1;Fp2;F3;F4");
    EXPECT_EQ(last[1], form.State().VEXAMap->GetPredictStr());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

TEST_F(ModelCommandsWindowTest, OpenVEXAMakesOrLoadsTheModelAndKeepsItDrawnOnTheImage) {
    CreateModel({0, 2, 22, 26});
    // The model is saved in both formats, chosen by the .xml and .net extensions.
    form.SaveVEXAFile(dir.File("m.xml"));
    form.SaveVEXAFile(dir.File("m.net"));
    const std::vector<double> saved = CentreWeights();

    // Into the current model.
    const TVEXAMap* current = form.State().VEXAMap.get();
    // Reinitialising first changes the weights, so matching the saved weights afterwards proves
    // the load replaced them in the existing model.
    form.btInitWeightsCenters->click();
    form.OpenVEXAFile(dir.File("m.net"));
    EXPECT_EQ(form.State().VEXAMap.get(), current);
    EXPECT_EQ(CentreWeights(), saved);
    // The model loaded into place stays bound to the window's image canvas.
    EXPECT_EQ(current->BrainMap().Canvas(), &form.imBrain->Canvas());

    // Without a model the file becomes one, drawn on the image.
    form.State().VEXAMap.reset();
    // Filling the image with white shows that the load itself redraws the black frame.
    form.imBrain->Image().fill(Qt::white);
    form.OpenVEXAFile(dir.File("m.xml"));
    ASSERT_TRUE(form.State().VEXAMap);
    EXPECT_EQ(CentreWeights(), saved);
    EXPECT_EQ(form.State().VEXAMap->BrainMap().Canvas(), &form.imBrain->Canvas());
    EXPECT_EQ(form.imBrain->Image().pixel(0, 100), qRgb(0, 0, 0));

    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // RunCommand returns false when its command fails. The extension check is case sensitive, so
    // ".Net" is rejected with the message below.
    EXPECT_FALSE(form.RunCommand("OpenVEXA", [&] { form.OpenVEXAFile(dir.File("m.Net")); }));
    EXPECT_EQ(messages, QStringList{"Extention not detected"});
}

TEST_F(ModelCommandsWindowTest, GridEditsArePushedIntoTheModel) {
    QTableWidget* grid = form.vledParams;
    // Column 1 holds the values; row 0 is CoefLearn and row 1 is Mu. Edits reach the model only
    // when one exists.
    grid->item(0, 1)->setText("0,5");  // no model: only the grid changes
    EXPECT_TRUE(messages.isEmpty());

    CreateModel({0, 2, 22, 26});
    grid->item(0, 1)->setText("0,01");  // CoefLearn
    grid->item(1, 1)->setText("0,6");   // Mu
    const TVEXAMap& model = *form.State().VEXAMap;
    EXPECT_EQ(model.CoefLearn(), 0.01);
    EXPECT_EQ(model.CentersT1().Mu(), 0.6);
    // The new Mu is set both on the layer and on its neuron 0.
    EXPECT_EQ(model.CentersT1().Neuron(0).Mu(), 0.6);

    grid->item(1, 1)->setText("x");
    // Text that is not a number gives exactly one error naming the parameter.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Mu")) << messages[0].toStdString();
    EXPECT_EQ(form.Params().GetParText("Mu"), "x");  // the grid keeps the edited text
}

// With VEXA_MODEL_SCREENSHOT set, the window with a new model is written there for a look by eye.
TEST_F(ModelCommandsWindowTest, RendersTheNewModelsBrainPicture) {
    // The window is shown so that grab renders real widgets. Centre item 4 is chosen for the
    // picture.
    form.show();
    CreateModel({0, 2, 22, 26}, 4);
    form.btDrawVEXA->click();
    QCoreApplication::processEvents();
    const QPixmap picture = form.grab();
    const QImage shown = form.imBrain->grab().toImage();
    // Black at (0, 100) in the grabbed widget shows that the frame reached the screen and not only
    // the backing image.
    EXPECT_EQ(shown.pixelColor(0, 100), QColor(Qt::black));
    if (const char* path = std::getenv("VEXA_MODEL_SCREENSHOT")) {
        picture.save(QString::fromUtf8(path));
        form.VEXACreate->show();
        form.VEXACreate->grab().save(QString::fromUtf8(path) + ".dialog.png");
        form.VEXACreate->hide();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

}  // namespace
}  // namespace vexa
