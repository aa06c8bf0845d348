#pragma once
// Answers a modal dialog for the user: the action runs on the dialog on top
// once its exec loop runs (dialogs opened from inside a dialog included).
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

inline void WhenModalShows(std::function<void(QDialog&)> action, int tries = 50) {
  QTimer::singleShot(0, [action, tries] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      action(*dialog);
    } else if (tries > 0) {
      WhenModalShows(action, tries - 1);
    }
  });
}
