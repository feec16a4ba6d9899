#pragma once
// Result texts put into labels and titles of a fixed width: a shorter writing
// or a smaller font rather than a cut result.

#include <QString>
#include <string>
#include <vector>

class QFont;
class QLabel;

namespace milvastrin {

void SetLabel(QLabel* label, const std::string& text);

// The first of texts (ever shorter writings of one result) that fits room in
// the label's own font, else the last in a font made smaller to fit, down to
// a size still readable.
void SetFittingLabel(QLabel* label, int room, const std::vector<std::string>& texts);

// A title of the name and its results in room: the name gives way.
QString FittedTitle(const QFont& font, int room, const std::string& title, const std::string& name);

}  // namespace milvastrin
