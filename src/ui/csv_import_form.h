#pragma once
// "Import CSV file": the user points at plate row A in the file's lines, the
// field where the values start and the delimiter. The dialog keeps its start
// position and delimiter from one import to the next.

#include <QDialog>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import/text_lines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace milvastrin {

class TCSVImportForm : public QDialog {
  Q_OBJECT

 public:
  explicit TCSVImportForm(QWidget* parent = nullptr);

  // The lines the list shows at most: plate row A is among a file's first.
  static constexpr size_t kPreviewLines = 1000;

  // The plate rows the file holds one per line (8, 16 for 384 wells).
  void SetPlateRows(int rows);

  // Empties the list, fills it with the first lines and selects the first.
  void FillLines(const TextLines& lines);

  int FirstRow() const;       // 0-based line index
  int StartPosition() const;  // 1..50
  char Delimiter() const;     // the chosen item's character, ' ' for "spaces", tab for "Tab"
  // The field of the reference block to subtract, when the box is checked.
  std::optional<int> ReferenceStart() const;

  QLabel* Label1;
  QListWidget* CSVListBox;
  QLabel* Label2;
  QSpinBox* WordSpinEdit;
  QLabel* Label3;
  QComboBox* DelimeterComboBox;
  QLabel* Label4;
  QLabel* Label5;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QCheckBox* ReferenceCheckBox;
  QSpinBox* ReferenceSpinEdit;
};

}  // namespace milvastrin
