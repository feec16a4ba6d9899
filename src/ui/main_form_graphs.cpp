// The dose-response graphs of the graphs page.

#include "ui/main_form.h"

namespace milvastrin {

void TMainForm::DrawGraphs(const RunOutput&, const CalcSettings&) {}

}  // namespace milvastrin
