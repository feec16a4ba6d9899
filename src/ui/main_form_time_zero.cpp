// The time-zero plate in the file area: its choice, its reading before a
// run, and the growth numbers a completed run gains from it.

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <string>

#include "import/plate_file.h"
#include "import/plate_import.h"
#include "runs/analysis_audit.h"
#include "runs/growth_run.h"
#include "runs/plate_loading.h"
#include "runs/plate_source.h"
#include "runs/time_zero.h"
#include "ui/csv_import_form.h"
#include "ui/error_report.h"
#include "ui/main_form.h"

namespace milvastrin {
namespace {

// The main plate's way of reading a delimited file, for a time-zero plate
// in the same format; none when the plate was not a delimited file.
std::optional<PlateReading> DelimitedReadingOf(const PlateSource& source) {
  // Only a delimited main plate has settings to pass on; any other kind gives none, and the caller
  // starts from a default reading.
  if (source.Kind != ImportKind::DelimitedText) return std::nullopt;
  PlateReading reading;
  // The reading counts lines one above the source's first row, the same shift applied to the CSV
  // dialog's FirstRow further down.
  reading.CsvLine = source.CsvFirstRow + 1;
  reading.CsvStart = source.CsvStartPosition;
  reading.CsvDelimiter = source.CsvDelimiter;
  reading.ReferenceStart = source.ReferenceStart;
  return reading;
}

}  // namespace

// Takes kRoom pixels from the right of the comments edit. The clear button goes there as a square
// of the row height at the right edge, and the time-zero button fills the space from 6 px past the
// shortened edit to 2 px before the square. With the edit at x 10, width 400 and height 22, the
// edit becomes 244 wide, the button spans 260 to 386, and the square spans 388 to 410.
void TMainForm::BuildGrowthControls() {
  // Above the plate file's name, at the end of the comments: the name's
  // own line is filled by its path and time.
  QWidget* info = CommentsEdit->parentWidget();
  const QRect comments = CommentsEdit->geometry();
  constexpr int kRoom = 156;
  CommentsEdit->resize(comments.width() - kRoom, comments.height());
  const int top = comments.y();
  const int left = comments.x() + comments.width() - kRoom + 6;
  const int right = comments.x() + comments.width();
  const int rowHeight = comments.height();
  ClearTimeZeroButton = new QToolButton(info);
  ClearTimeZeroButton->setObjectName(QStringLiteral("ClearTimeZeroButton"));
  ClearTimeZeroButton->setText(QString::fromUtf8("\u00d7"));
  ClearTimeZeroButton->setToolTip(QStringLiteral("No time-zero plate"));
  ClearTimeZeroButton->setGeometry(right - rowHeight, top, rowHeight, rowHeight);
  TimeZeroButton = new QPushButton(QString::fromUtf8("Time-zero plate\u2026"), info);
  TimeZeroButton->setObjectName(QStringLiteral("TimeZeroButton"));
  TimeZeroButton->setGeometry(left, top, right - rowHeight - 2 - left, rowHeight);
  // Both clicks run through RunGuarded with the presenter, so exceptions the handlers do not catch
  // themselves reach it.
  connect(TimeZeroButton, &QPushButton::clicked, this,
          [this] { RunGuarded(presenter_, [this] { TimeZeroButtonClick(); }); });
  connect(ClearTimeZeroButton, &QToolButton::clicked, this,
          [this] { RunGuarded(presenter_, [this] { ClearTimeZeroButtonClick(); }); });

  // Each row's group box gets a hidden, zero-height, word-wrapped label placed 4 px above its
  // bottom edge.
  for (int i = 0; i < kPlateRows; ++i) {
    auto* label = new QLabel(GroupBoxes[i]);
    label->setObjectName(QStringLiteral("GrowthLabel%1").arg(i + 1));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setPixelSize(10);
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(8, GroupBoxes[i]->height() - 4, GroupBoxes[i]->width() - 12, 0);
    label->hide();
    GrowthLabels[i] = label;
  }

  GraphKindComboBox = new QComboBox(GraphsSheet);
  GraphKindComboBox->setObjectName(QStringLiteral("GraphKindComboBox"));
  GraphKindComboBox->addItems({QStringLiteral("Inhibition"), QStringLiteral("Percentage growth"),
                               QStringLiteral("GR values")});
  // The graph-kind combo is 150 px wide, right-aligned with the last row's bevel and 3 px above
  // Label18, and it starts hidden.
  GraphKindComboBox->setGeometry(Bevels[kPlateRows - 1]->geometry().right() - 150, Label18->y() - 3,
                                 150, 22);
  GraphKindComboBox->hide();
  connect(GraphKindComboBox, &QComboBox::currentIndexChanged, this,
          [this] { RunGuarded(presenter_, [this] { GraphKindComboBoxChange(); }); });
  // Must follow the button creation: it sets the buttons' first enabled state and text.
  ShowTimeZeroName();
}

void TMainForm::ShowTimeZeroName() {
  // Choosing needs a loaded plate and no run, while clearing only needs no run; the clear button
  // is visible only while a time-zero plate is held.
  TimeZeroButton->setEnabled(plateLoaded_ && !running_);
  ClearTimeZeroButton->setVisible(timeZero_.has_value());
  ClearTimeZeroButton->setEnabled(!running_);
  if (!timeZero_) {
    TimeZeroButton->setText(QString::fromUtf8("Time-zero plate\u2026"));
    TimeZeroButton->setToolTip(QStringLiteral("Choose the plate read when the drug was added"));
    return;
  }
  const QString path = QString::fromStdString(timeZero_->path);
  const QFontMetrics metrics(TimeZeroButton->font());
  // The name, shortened in its middle to keep its start and its extension.
  TimeZeroButton->setText(metrics.elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle,
                                             TimeZeroButton->width() - 12));
  TimeZeroButton->setToolTip(QStringLiteral("Time-zero plate: ") + path);
}

void TMainForm::TimeZeroButtonClick() {
  if (running_ || !plateLoaded_) return;
  // The file dialog starts in the folder of the loaded plate file.
  const QString folder = QFileInfo(QString::fromStdString(state_.plate.LoadedFileName)).path();
  const QString chosen = dialogs_.GetOpenFileName(this, folder);
  if (chosen.isEmpty()) return;
  const std::string path = chosen.toStdString();
  try {
    const PlateFileText file = ReadPlateText(path);
    // A delimited time-zero plate is read as the delimited plate was; beside
    // a plate of another format its lines are chosen in the CSV dialog.
    std::optional<PlateReading> reading = DelimitedReadingOf(source_);
    // A default reading is used when the main plate was not delimited.
    if (!reading) reading = PlateReading{};
    // The plate map decides the size of the time-zero plate as of the plate.
    if (state_.layout) reading->Size = {state_.layout->Rows, state_.layout->Columns};
    reading->Mapped = state_.layout.has_value();
    // The CSV dialog is shown only when the time-zero file looks delimited by its first line and
    // the main plate was of another kind. Cancelling returns and keeps the previous time-zero
    // plate.
    if (DetectImportKind(file.Lines.front()) == ImportKind::DelimitedText &&
        source_.Kind != ImportKind::DelimitedText) {
      CSVImportForm->FillLines(file.Lines);
      if (dialogs_.Exec(*CSVImportForm) != QDialog::Accepted) return;
      reading->CsvLine = CSVImportForm->FirstRow() + 1;
      reading->CsvStart = CSVImportForm->StartPosition();
      reading->CsvDelimiter = CSVImportForm->Delimiter();
      reading->ReferenceStart = CSVImportForm->ReferenceStart();
    }
    // timeZero_ is replaced only after a successful read. An InputError shows a message and keeps
    // the old plate; other exception types are not caught here.
    timeZero_ = ReadPlate(path, file, *reading);
  } catch (const InputError& e) {
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return;
  }
  ShowTimeZeroName();
  UpdateTitle();
}

void TMainForm::ClearTimeZeroButtonClick() {
  if (running_) return;
  timeZero_.reset();
  ShowTimeZeroName();
  UpdateTitle();
}

bool TMainForm::ReadTimeZeroBeforeRun(const CalcSettings& settings) {
  // tz_ is cleared first, so an absent or unreadable plate leaves no Tz from a previous run. The
  // method returns false only on an InputError and true when there is no time-zero plate.
  tz_.reset();
  if (!timeZero_) return true;
  RunOptions options;
  options.Settings = settings;
  // With a map its medium wells, not a control row, give Tz.
  options.Layout = state_.layout;
  try {
    tz_ = TimeZeroOf(*timeZero_, options);
  } catch (const InputError& e) {
    presenter_.ShowMessage(MessageKind::Error, QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

void TMainForm::AddGrowthOfRun(RunOutput& output, std::vector<ReportedMessage>& messages) {
  // Growth is cleared on every run and refilled only for a completed run that has a Tz.
  growth_.clear();
  if (!tz_ || !output.Completed) return;
  growth_ = GrowthOfRun(state_, output.RowFinished, *tz_,
                        [&](size_t i, MessageKind kind, const std::string& text) {
                          messages.push_back({kind, text});
                          if (i < output.RowMessages.size())
                            output.RowMessages[i].push_back({kind, text});
                          presenter_.ShowMessage(kind, QString::fromStdString(text));
                        });
}

void TMainForm::RestoreTimeZero(const AnalysisFile& file) {
  RunOptions options;
  options.Settings = file.Settings;
  timeZero_ = SavedTimeZeroPlate(file, options);
  // An analysis without results leaves no growth numbers.
  growth_ = file.Results ? file.Results->Growth : std::vector<std::optional<GrowthMetrics>>{};
  ShowTimeZeroName();
}

void TMainForm::AddTimeZeroTo(AnalysisFile& file) const {
  // Nothing is written without a time-zero plate, and growth is copied only when the file carries
  // results.
  if (!timeZero_) return;
  file.TimeZero = TimeZeroPlate{SourceOf(*timeZero_), AsReadOf(*timeZero_)};
  if (file.Results) file.Results->Growth = growth_;
}

}  // namespace milvastrin
