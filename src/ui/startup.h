#pragma once
// What the program sets up before its windows are made.

class QApplication;

namespace milvastrin {

// The application title (caption of the general error report and of the task
// bar entry) and the window font the fixed layouts are made for.
void PrepareApplication(QApplication& application);

}  // namespace milvastrin
