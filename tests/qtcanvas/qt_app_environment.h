#pragma once
// One QGuiApplication for the whole test run: fonts need it.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace milvastrin {

class QtAppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (QGuiApplication::instance() == nullptr) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "qtcanvas_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// Registered once for the executable; gtest owns the environment.
inline testing::Environment* const kQtAppEnvironment =
    testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace milvastrin
