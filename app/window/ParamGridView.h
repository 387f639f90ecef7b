// The parameter grid on screen: a two-column key/value table ("Параметр", "Значение") whose
// values are edited in place. It shows the grid model and hands every edit to OnEdit; changes
// of the model show up in the table.
#pragma once

#include <QTableWidget>
#include <functional>

#include "runs/ParamGrid.h"

namespace vexa {

class TParamGridView : public QTableWidget {
    Q_OBJECT
  public:
    TParamGridView(TParamGrid& grid, QWidget* parent = nullptr);

    // Called with a value the user typed; the window stores it in the grid model.
    std::function<void(std::size_t row, const std::string& value)> OnEdit;

  private:
    void ShowValue(std::size_t row);

    TParamGrid& grid_;
    bool showing_ = false;
};

}  // namespace vexa
