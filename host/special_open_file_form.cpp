/*
 * Builds the program-file confirmation window and turns the pressed button into an answer.
 * SpecialOpenFileText flattens the content's items into the read-only text. Each button's handler
 * sets Answer before it closes the window. Execute resets Answer first, so a choice from an
 * earlier showing never carries over.
 */
#include "host/special_open_file_form.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/dialogs.h"

QString SpecialOpenFileText(const TSpecialOpenFile& content) {
  QStringList lines;
  for (const auto& line : content.Items()) {
    // An item with an empty label becomes a blank separator line, and its values are not shown.
    if (line.Label.empty()) {
      lines << QString();
      continue;
    }
    lines << Tr(line.Label) + ":";
    for (const auto& value : line.Values) lines << "  " + QString::fromStdString(value);
  }
  return lines.join('\n');
}

TSpecialOpenFileForm::TSpecialOpenFileForm(QWidget* parent, const TSpecialOpenFile& content) : QDialog(parent) {
  setWindowTitle(Tr("SFromSpecialOpenFile"));
  auto* layout = new QVBoxLayout(this);
  Lines = new QPlainTextEdit(this);
  Lines->setReadOnly(true);
  Lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Lines->setPlainText(SpecialOpenFileText(content));
  layout->addWidget(Lines);
  auto* row = new QHBoxLayout;
  LoadButton = new QPushButton(Tr("SButtonJustLoad"), this);
  RunButton = new QPushButton(Tr("SButtonLoadAndRun"), this);
  CancelButton = new QPushButton(Tr("SButtonCancel"), this);
  RunButton->setDefault(true);
  row->addStretch();
  row->addWidget(LoadButton);
  row->addWidget(RunButton);
  row->addWidget(CancelButton);
  layout->addLayout(row);
  connect(LoadButton, &QPushButton::clicked, this, [this] {
    Answer = TSpecialOpenFile::TAnswer::Load;
    accept();
  });
  connect(RunButton, &QPushButton::clicked, this, [this] {
    Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    Answer = TSpecialOpenFile::TAnswer::None;
    reject();
  });
  resize(420, 300);
}

TSpecialOpenFile::TAnswer TSpecialOpenFileForm::Execute() {
  Answer = TSpecialOpenFile::TAnswer::None;
  // Under automatic answering Answer starts as LoadAndRun, so that is returned unless a button
  // handler overwrites it while ExecDialog runs.
  if (AutoAnswerDialogs()) Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
  ExecDialog(*this, "TSpecialOpenFileForm");
  return Answer;
}
