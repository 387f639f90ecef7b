// The results window: start, pause and stop buttons for the main window's learning thread above
// two charts and a memo. The program creates it at start-up and keeps it hidden; nothing draws
// into its charts or writes to its memo.
#pragma once

#include <QChartView>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>

namespace vexa {

class TNetThread;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    static constexpr QSize kClientSize{1079, 640};

    explicit TForm1(TNetThread& netThread, QWidget* parent = nullptr);

    // Starts the thread, or resumes it after a pause.
    void btnStartClick();
    void btnPauseClick();
    // Asks the thread to end after the pass it is in.
    void btnStopClick();

    QToolButton* btnStart = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnStop = nullptr;
    QChartView* Chart1 = nullptr;
    QChartView* Chart2 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;

  private:
    TNetThread& netThread_;
};

}  // namespace vexa
