#pragma once
// Drives the options dialog a test opens: once it runs modally, change is applied to it and the
// named button pressed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "editor/Option/Options.h"

inline void WhenOptionsDialogOpens(const std::function<void(TOptions&)>& change, const char* button) {
  QTimer::singleShot(0, [change, button] {
    auto* dialog = dynamic_cast<TOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    change(*dialog);
    dialog->findChild<QPushButton*>(button)->click();
  });
}
