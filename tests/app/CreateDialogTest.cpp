/*
 * Tests the dialog that builds a brain model from ticked leads, driving it as a user would through
 * the main window that owns it. The fixture binds `dialog` to the form's own dialog, gathers
 * reported errors in `messages`, and writes output into a temporary folder. The tests check the
 * layout and items, how each showing refills the lead list and resets the counts, how the centre
 * kind and cluster choice set the count and enabled states, how montage presets tick rows, and
 * what Create and Cancel leave in the form's state, with and without an opened recording.
 */
#include "app/window/CreateDialog.h"

#include <gtest/gtest.h>

#include <QSet>

#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "runs/RecordingFixture.h"

namespace vexa {
namespace {

class CreateDialogTest : public testing::Test {
  protected:
    // Members are built in declaration order, so `form` exists before `dialog` takes a reference
    // into it; `dialog` must stay declared after `form`.
    CreateDialogTest() : dialog(*form.VEXACreate) {
        form.SetErrorReporter([this](const QString& message) { messages << message; });
        // Points the form's output at the temporary folder, so anything written during Create
        // lands there.
        form.State().SetOutputDir(dir.Path());
    }

    // Shows the dialog (which lists the leads) without waiting for it to close.
    void Show() {
        // `show` returns at once, unlike `exec`, so the test can tick and click while the dialog
        // is open; a failed ASSERT here leaves only this helper, not the calling test.
        dialog.show();
        ASSERT_TRUE(dialog.isVisible());
    }
    // Arguments are list rows, not lead ordinals; rows are only ever checked, never unchecked, so
    // earlier ticks stay.
    void Tick(std::initializer_list<int> items) {
        for (const int i : items)
            dialog.clLeads->item(i)->setCheckState(Qt::Checked);
    }
    // Texts of the checked rows in list order; empty when nothing is ticked, which the tests use
    // to see that a showing cleared the ticks.
    QStringList TickedTexts() const {
        QStringList ticked;
        for (int i = 0; i < dialog.clLeads->count(); ++i)
            if (dialog.clLeads->item(i)->checkState() == Qt::Checked)
                ticked << dialog.clLeads->item(i)->text();
        return ticked;
    }
    // `setCurrentIndex` alone does not emit `activated`, which Qt sends only for a user's choice,
    // so the signal is emitted here to run whatever the dialog connects to it.
    void Pick(QComboBox* combo, int item) {
        combo->setCurrentIndex(item);
        emit combo->activated(item);
    }

    test::TempDir dir;
    TVEXAForm form;
    TVEXACreate& dialog;
    QStringList messages;
};

// One expected control: the object name it is found by, its text, and where it sits.
struct ControlCase {
    const char* name;
    const char* caption;  // nullptr: none to compare
    QRect geometry;       // a null size: only the position is fixed
};

// Looked up by object name, so a renamed control fails its ASSERT with that name in the trace.
const ControlCase kControls[] = {
    {"StaticText1", "Центры мозга", {16, 24, 0, 0}},
    {"cbCenters", nullptr, {128, 20, 162, 21}},
    {"Label1", "Количество кластеров", {16, 51, 0, 0}},
    {"cbClusterCount", nullptr, {168, 48, 121, 21}},
    {"Label2", "Количество центров", {16, 80, 0, 0}},
    {"seCenterCount", nullptr, {168, 75, 121, 21}},
    {"Label3", "Тип восстановления начального состояния центров", {16, 104, 138, 39}},
    {"cbInvType", nullptr, {160, 103, 129, 21}},
    {"Label4", "Монтаж", {16, 152, 0, 0}},
    {"cbMontage", nullptr, {160, 149, 129, 21}},
    {"clLeads", nullptr, {16, 221, 274, 282}},
    {"BitBtn2", "Отмена", {16, 512, 129, 41}},
    {"btCreate", "Создать", {161, 512, 129, 41}},
};

// Maps a site to its name by the site's ordinal in `ElectrodeNames`; the explicit length is passed
// because a `string_view` need not end in a null.
QString NameOf(TLeads site) {
    const std::string_view name = ElectrodeNames[static_cast<std::size_t>(Ord(site))];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

TEST_F(CreateDialogTest, ControlsHaveTheirNamesCaptionsItemsAndPlaces) {
    EXPECT_EQ(dialog.windowTitle(), "Создание VEXA");
    EXPECT_EQ(dialog.size(), QSize(307, 564));
    EXPECT_EQ(dialog.font().pixelSize(), 11);
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        // A null size in the table compares the top-left corner alone; otherwise the whole
        // rectangle, size included, must match.
        if (c.geometry.size().isNull())
            EXPECT_EQ(widget->pos(), c.geometry.topLeft());
        else
            EXPECT_EQ(widget->geometry(), c.geometry);
        if (!c.caption) continue;
        // Each captioned entry in the table is a label or a push button, so anything that is not a
        // label is read as a button.
        if (auto* label = qobject_cast<QLabel*>(widget))
            EXPECT_EQ(label->text(), QString::fromUtf8(c.caption));
        else
            EXPECT_EQ(qobject_cast<QPushButton*>(widget)->text(), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(Items(dialog.cbCenters), (QStringList{"Lobes", "Structures", "Brodman Areas",
                                                    "Voxels", "Custom Clusters", "Some Centers"}));
    // Index 4 is "Custom Clusters", the kind a fresh dialog starts with.
    EXPECT_EQ(dialog.cbCenters->currentIndex(), 4);
    EXPECT_EQ(dialog.cbCenters->toolTip(), "Тип деления на центры мозга");
    EXPECT_FALSE(dialog.cbCenters->isEditable());
    EXPECT_EQ(Items(dialog.cbClusterCount), (QStringList{"30", "39", "55"}));
    EXPECT_EQ(dialog.seCenterCount->minimum(), 2);
    EXPECT_EQ(dialog.seCenterCount->maximum(), 2394);
    EXPECT_EQ(Items(dialog.cbInvType),
              (QStringList{"Линейный (псевдообратная матрица)", "Трехслойным перцептроном"}));
    EXPECT_EQ(dialog.cbInvType->currentIndex(), 0);
    EXPECT_EQ(Items(dialog.cbMontage), (QStringList{"Снять выделение", "10-20% 19 каналов",
                                                    "10-10% 31 канал ", "10-10% All"}));
    // Index -1: no montage preset is chosen until the user picks one.
    EXPECT_EQ(dialog.cbMontage->currentIndex(), -1);
    EXPECT_TRUE(dialog.Label3->wordWrap());
    EXPECT_TRUE(dialog.btCreate->isDefault());
    // Until the dialog is first shown both count controls are enabled.
    EXPECT_TRUE(dialog.seCenterCount->isEnabled());
    EXPECT_TRUE(dialog.cbClusterCount->isEnabled());
}

TEST_F(CreateDialogTest, ShowingListsTheHundredNamesUntickedAndResetsTheCount) {
    // Set before the first showing, to prove that the showing resets the count and the cluster
    // choice while keeping the kind.
    Pick(dialog.cbCenters, 5);  // "Some Centers": the count field on, the cluster choice off
    dialog.seCenterCount->setValue(77);
    dialog.cbClusterCount->setCurrentIndex(2);
    Show();
    ASSERT_EQ(dialog.clLeads->count(), 100);
    EXPECT_EQ(dialog.clLeads->item(0)->text(), "Fp1");
    EXPECT_EQ(dialog.clLeads->item(99)->text(), "Unqnown");
    EXPECT_TRUE(TickedTexts().isEmpty());
    EXPECT_EQ(dialog.cbClusterCount->currentIndex(), 0);
    // 30 is the text of cluster item 0, which the showing has just selected.
    EXPECT_EQ(dialog.seCenterCount->value(), 30);
    EXPECT_TRUE(dialog.seCenterCount->isEnabled());
    EXPECT_FALSE(dialog.cbClusterCount->isEnabled());
    EXPECT_EQ(dialog.cbCenters->currentIndex(), 5);  // the kind stays

    // Row 3 ticked, then lost: each showing rebuilds the list unticked.
    Tick({3});
    dialog.hide();
    Show();  // a new showing lists the leads anew
    EXPECT_TRUE(TickedTexts().isEmpty());
}

// Each showing, the first one included, is in the state the centre kind shown gives.
TEST_F(CreateDialogTest, ShowingSetsTheCountAndControlsOfTheCentreKind) {
    Show();
    EXPECT_EQ(dialog.cbCenters->currentIndex(), 4);  // "Custom Clusters": the count is chosen
    EXPECT_TRUE(dialog.cbClusterCount->isEnabled());
    EXPECT_EQ(dialog.cbClusterCount->currentIndex(), 0);
    EXPECT_FALSE(dialog.seCenterCount->isEnabled());
    EXPECT_EQ(dialog.seCenterCount->value(), 30);

    Pick(dialog.cbCenters, 0);  // "Lobes"
    dialog.hide();
    Show();
    // "Lobes" fixes the count at 14 and disables both count controls, whichever showing sets it.
    EXPECT_EQ(dialog.seCenterCount->value(), 14);
    EXPECT_FALSE(dialog.seCenterCount->isEnabled());
    EXPECT_FALSE(dialog.cbClusterCount->isEnabled());
}

TEST_F(CreateDialogTest, CentreKindsSetTheCountAndTheEnabledStates) {
    // Cluster item 1 is picked first to show that "Lobes" ignores it and still gives 14.
    Pick(dialog.cbClusterCount, 1);
    Pick(dialog.cbCenters, 0);  // "Lobes", whatever the cluster choice
    EXPECT_EQ(dialog.seCenterCount->value(), 14);
    EXPECT_FALSE(dialog.seCenterCount->isEnabled());
    EXPECT_FALSE(dialog.cbClusterCount->isEnabled());
    Pick(dialog.cbCenters, 3);
    // Index 3, "Voxels", sets the count to 2394, the spin box's maximum.
    EXPECT_EQ(dialog.seCenterCount->value(), 2394);

    Pick(dialog.cbCenters, 4);  // "Custom Clusters"
    EXPECT_TRUE(dialog.cbClusterCount->isEnabled());
    // Returning to "Custom Clusters" resets the cluster choice to item 0, so the count reads 30
    // rather than the 39 picked earlier.
    EXPECT_EQ(dialog.cbClusterCount->currentIndex(), 0);
    EXPECT_EQ(dialog.seCenterCount->value(), 30);
    Pick(dialog.cbClusterCount, 2);  // "55"
    EXPECT_EQ(dialog.seCenterCount->value(), 55);
    EXPECT_FALSE(dialog.seCenterCount->isEnabled());

    Pick(dialog.cbCenters, 5);  // "Some Centers"
    EXPECT_EQ(dialog.seCenterCount->value(), 30);
    EXPECT_TRUE(dialog.seCenterCount->isEnabled());
    EXPECT_FALSE(dialog.cbClusterCount->isEnabled());
}

TEST_F(CreateDialogTest, MontagePresetsTickTheMontageAndKeepEarlierTicks) {
    Show();
    // Row 99, "Unqnown", lies outside every partial preset, so it shows whether a preset clears
    // earlier ticks.
    Tick({99});
    Pick(dialog.cbMontage, 1);
    QStringList expected;
    for (const TLeads site : Ch19_10_20System)
        expected << NameOf(site);
    expected << "Unqnown";
    // Compared as an ordered list, so this also requires `Ch19_10_20System` to run in the same
    // order as the rows.
    EXPECT_EQ(TickedTexts(), expected);
    Pick(dialog.cbMontage, 2);
    QSet<QString> both(expected.begin(), expected.end());
    for (const TLeads site : Ch31_10_10System)
        both << NameOf(site);
    const QStringList ticked = TickedTexts();
    // The 31-lead preset adds to the 19 already ticked; compared as sets because the union is not
    // built in row order.
    EXPECT_EQ(QSet<QString>(ticked.begin(), ticked.end()), both);
    Pick(dialog.cbMontage, 0);  // "Снять выделение"
    EXPECT_TRUE(TickedTexts().isEmpty());
    Pick(dialog.cbMontage, 3);
    EXPECT_EQ(TickedTexts().size(), 100);
}

TEST_F(CreateDialogTest, CreateBuildsTheModelFromTheTickedNamesAndDrawsIt) {
    Show();
    // With no recording the list holds every electrode by ordinal, so rows 0, 2, 22 and 26 become
    // sites with those ordinals.
    Tick({0, 2, 22, 26});  // Fp1, Fp2, F3, F4
    Pick(dialog.cbCenters, 0);
    dialog.btCreate->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::shared_ptr<TVEXAMap>& model = form.State().VEXAMap;
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Leads().Sites(),
              (TArrayLeads{static_cast<TLeads>(0), static_cast<TLeads>(2), static_cast<TLeads>(22),
                           static_cast<TLeads>(26)}));
    EXPECT_EQ(model->CenterType(), TCenterType::ctLobe);
    EXPECT_EQ(model->Owner(), &dialog);
    EXPECT_EQ(model->BrainMap().Canvas(), &form.imBrain->Canvas());
    // 10 / 128 = 0.078125.
    EXPECT_DOUBLE_EQ(model->BrainMap().ColorGrad(), 10.0 / 128);
    // The frames of the sagittal view lie on the image.
    EXPECT_EQ(form.imBrain->Image().pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(CreateDialogTest, CountChecksReportTheirMessagesAndTheDialogStillCloses) {
    Show();
    Tick({0, 2, 22});
    dialog.seCenterCount->setValue(2);
    dialog.btCreate->click();
    // Three ticked leads give this message; the dialog still closes as accepted but builds no
    // model.
    EXPECT_EQ(messages, QStringList{"Слишком мало каналов"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(form.State().VEXAMap);

    messages.clear();
    Show();
    Tick({0, 2, 22, 26});
    // "Some Centers" stays the kind at the next showing, so the spin box remains enabled for the
    // final case below.
    Pick(dialog.cbCenters, 5);
    dialog.seCenterCount->setValue(3);
    dialog.btCreate->click();
    EXPECT_EQ(messages, QStringList{"Слишком мало центров"});

    messages.clear();
    Show();
    Tick({0, 2, 22, 26});
    // Four leads with four centres passes where three centres failed, giving a four-channel model.
    dialog.seCenterCount->setValue(4);  // exactly four leads and four centres
    dialog.btCreate->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    ASSERT_TRUE(form.State().VEXAMap);
    EXPECT_EQ(form.State().VEXAMap->NumChan(), 4);
}

TEST_F(CreateDialogTest, CancelLeavesTheModelUnchanged) {
    Show();
    Tick({0, 2, 22, 26});
    dialog.btCreate->click();
    const std::shared_ptr<TVEXAMap> model = form.State().VEXAMap;
    ASSERT_TRUE(model);
    Show();
    Tick({1, 3, 5, 7, 9});
    // `BitBtn2` is the "Отмена" button; the model built before is kept as the same object.
    dialog.BitBtn2->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(form.State().VEXAMap, model);
}

TEST_F(CreateDialogTest, WithRecordingsTheListIsTheirLeadsAndTheModelTheirSites) {
    form.OpenEEGFiles({QString::fromStdString(
        test::WriteRecording(dir, "rec", {"Fp1", "Fp2", "F3", "F4", "Cz", "Pz", "O1"}))});
    Show();
    ASSERT_EQ(dialog.clLeads->count(), 7);
    // With a recording, the rows are the recording's lead names, here with a suffix, rather than
    // bare electrode names.
    EXPECT_EQ(dialog.clLeads->item(0)->text(), "Fp1_A1");
    // The 10-20 preset ticks positions, of which the list holds only the first seven.
    Pick(dialog.cbMontage, 1);
    QStringList expected;
    for (const TLeads site : Ch19_10_20System)
        if (Ord(site) < 7) expected << dialog.clLeads->item(Ord(site))->text();
    EXPECT_EQ(TickedTexts(), expected);

    Pick(dialog.cbMontage, 0);
    Tick({1, 3, 4, 6});
    // Item 1, the perceptron inverse, makes `flInvMatr` false.
    Pick(dialog.cbInvType, 1);
    dialog.btCreate->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    const std::shared_ptr<TVEXAMap>& model = form.State().VEXAMap;
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->flInvMatr());
    // Rows 1, 3, 4 and 6 of the recording map to Fp2, F4, Cz and O1.
    EXPECT_EQ(model->Leads().Sites(),
              (TArrayLeads{TLeads::Fp2, TLeads::F4, TLeads::Cz, TLeads::O1}));
    const TEEGLeadList& leads = form.State().EEGArr->EEGLeads();
    // The recording's own leads are marked used exactly where rows were ticked.
    for (std::size_t i = 0; i < leads.Count(); ++i)
        EXPECT_EQ(leads[i].Used(), i == 1 || i == 3 || i == 4 || i == 6) << i;
}

}  // namespace
}  // namespace vexa
