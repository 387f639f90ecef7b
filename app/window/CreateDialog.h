// The dialog in which a new brain model is chosen: the kind and number of its centres, its
// inverse type and its electrodes. "Создать" builds the model, makes it the current one and
// draws it on the main window's brain image. The dialog lives as long as the window and keeps
// the selections of its lists from one showing to the next; each showing lists the leads anew,
// all unticked, and sets the count and its controls as the centre kind shown gives them.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <vector>

#include "app/window/BrainImage.h"
#include "app/window/CommandGuard.h"

namespace vexa {

class TAppState;

class TVEXACreate : public QDialog {
    Q_OBJECT
  public:
    // The client area the dialog opens with.
    static constexpr QSize kClientSize{307, 564};

    // state: the recordings listed and the current model written; imBrain: where the new
    // model is drawn; colourGain: the window's colour scroll bar, whose position sets the new
    // model's gain.
    TVEXACreate(TAppState& state, TBrainImage& imBrain, const QScrollBar& colourGain,
                QWidget* parent = nullptr);

    // Failures of "Создать" are shown in a message box; tests route them elsewhere.
    void SetErrorReporter(TCommandGuard::TReporter reporter);

    // The ticks of the lead list, in list order.
    std::vector<bool> CheckedLeads() const;

    // ---- Handlers, named after the events that call them.
    void FormShow();
    void cbCentersSelect();
    void cbClusterCountSelect();
    void cbMontageSelect();
    void btCreateClick();
    void BitBtn2Click();

    // ---- Controls.
    QLabel* StaticText1 = nullptr;
    QComboBox* cbCenters = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbClusterCount = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* seCenterCount = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cbInvType = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cbMontage = nullptr;
    QListWidget* clLeads = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* btCreate = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CreateControls();
    void ConnectHandlers();
    void AddLeadItem(const QString& text);

    TAppState& state_;
    TBrainImage& imBrain_;
    const QScrollBar& colourGain_;
    TCommandGuard guard_;
};

}  // namespace vexa
