/*
 * Drives the main window's word network commands through their file dialogs. btProba builds a
 * network from a dictionary file, and btLearnW2V trains that network on a text file and plots the
 * results on the chart. Errors are collected in a list, output goes to a temporary directory and
 * the host's yield interval is set to zero. The tests also cover cancelled dialogs and learning
 * before any network exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

#include "app/window/MainWindow.h"
#include "runs/WordNetRun.h"
#include "support/TempDir.h"
#include "word2vec/W2vFiles.h"
#include "word2vec/Word2Vec.h"

namespace vexa {
namespace {

using test::DictContent;
using test::TextContent;

class WordNetCommandsTest : public testing::Test {
  protected:
    WordNetCommandsTest() {
        form.SetErrorReporter([this](const QString& message) { messages << message; });
        form.State().SetOutputDir(dir.Path());
        form.Host().SetYieldInterval(std::chrono::steady_clock::duration::zero());
    }

    // Clicks the button and answers the file dialog it shows: the file, or cancel when empty.
    void ClickAnswering(QPushButton* button, const std::string& file) {
        // Queued with zero delay, this runs inside the modal dialog's event loop after the click
        // opens it. An empty name rejects, closing the dialog without a file.
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (file.empty()) return dialog->reject();
            dialog->selectFile(QString::fromStdString(file));
            // The cast calls the base QDialog accept, so the dialog closes as accepted with the
            // selected file.
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the file
        });
        button->click();
    }

    test::TempDir dir;
    TVEXAForm form;
    QStringList messages;
};

TEST_F(WordNetCommandsTest, BuildAndLearnThroughTheDialog) {
    const std::string dict = dir.Write("dict.csv", DictContent(5));
    // The dictionary has 5 words, and the text has 30 entries, all for word 1.
    const std::string text = dir.Write("text.csv", TextContent(std::vector<int>(30, 1)));
    const int logLines = static_cast<int>(form.Log().Count());

    ClickAnswering(form.btProba, dict);
    ASSERT_NE(form.State().w2v, nullptr);
    EXPECT_GT(static_cast<int>(form.Log().Count()), logLines);

    ClickAnswering(form.btLearnW2V, text);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // For this input the output layer's last train count is 120, and three points are plotted on
    // the first series.
    EXPECT_EQ(form.State().w2v->Layer(TWord2Vec::kOutputLayer).LastNumTrain(), 120);
    EXPECT_EQ(form.State().Run.CurRSeries, form.Chart().Series1());
    EXPECT_EQ(form.Chart().Series1()->Count(), 3u);
    // Once learning ends the run is no longer active.
    EXPECT_FALSE(form.State().RunActive());
}

TEST_F(WordNetCommandsTest, CancelledDialogsChangeNothing) {
    ClickAnswering(form.btProba, "");
    EXPECT_EQ(form.State().w2v, nullptr);

    ClickAnswering(form.btProba, dir.Write("dict.csv", DictContent(5)));
    const auto net = form.State().w2v;
    const auto outputDir = form.State().OutputDir();
    const int logLines = static_cast<int>(form.Log().Count());
    // flStop is set before the cancelled dialogs and must still be set afterwards, showing that a
    // cancelled learn leaves it alone.
    form.State().flStop = true;
    ClickAnswering(form.btProba, "");
    ClickAnswering(form.btLearnW2V, "");
    EXPECT_EQ(form.State().w2v, net);
    EXPECT_EQ(form.State().OutputDir(), outputDir);
    EXPECT_EQ(static_cast<int>(form.Log().Count()), logLines);
    EXPECT_TRUE(form.State().flStop);
    // The cancelled learn left no learning-statistics callback on the output layer.
    EXPECT_EQ(net->Layer(TWord2Vec::kOutputLayer).OnCalcLearnStat(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WordNetCommandsTest, LearningBeforeANetworkIsBuiltSaysSo) {
    // Without a network the command reports kWordNetNotCreated before any dialog opens, so no
    // answer is queued.
    form.btLearnW2V->click();  // no dialog: refused first
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().toStdString(), kWordNetNotCreated);
}

TEST_F(WordNetCommandsTest, TheWindowHoldsAnIdleLearningThread) {
    EXPECT_FALSE(form.NetThread().Started());
}

}  // namespace
}  // namespace vexa
