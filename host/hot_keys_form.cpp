/*
 * Shows two sets of hot keys in a dialog. A tab bar picks the keyboard set or the emulator set,
 * and each tab change refills one shared read-only two-column table through ShowRows. The dialog
 * keeps references to both sets, so they must outlive it.
 */
#include "host/hot_keys_form.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/em_actions.h"
#include "host/dialogs.h"

THotKeysForm::THotKeysForm(QWidget* parent, const TEmActions& keyboard, const TEmActions& emulator)
    : QDialog(parent), Keyboard(keyboard), Emulator(emulator) {
  setWindowTitle(Tr("SHotKeysFormCaption"));
  auto* layout = new QVBoxLayout(this);
  Tabs = new QTabBar(this);
  Tabs->addTab(Tr("SHotKeysKeyboard"));
  Tabs->addTab(Tr("SHotKeysEmulator"));
  layout->addWidget(Tabs);
  Grid = new QTableWidget(this);
  Grid->setColumnCount(2);
  Grid->setHorizontalHeaderLabels({Tr("SHotKeysDescription"), Tr("SHotKeysValue")});
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(Grid);
  auto* buttons = new QDialogButtonBox(this);
  QObject::connect(buttons->addButton(Tr("SClose"), QDialogButtonBox::AcceptRole), &QPushButton::clicked, this,
                   &QDialog::accept);
  layout->addWidget(buttons);
  // The tabs were added before this connection, so the explicit call below fills the table for tab
  // 0.
  QObject::connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { ShowRows(tab); });
  ShowRows(0);
  resize(520, 400);
}

void THotKeysForm::ShowRows(int tab) {
  const TEmActions& rows = tab == 0 ? Keyboard : Emulator;
  // setRowCount drops surplus rows and setItem replaces each cell's item, so switching to a
  // shorter set leaves no rows from the other one.
  Grid->setRowCount(rows.Count());
  for (int i = 0; i < rows.Count(); ++i) {
    auto* description = new QTableWidgetItem(Tr(rows.Item(i).Description));
    // Key cells keep the default flags and stay selectable.
    description->setFlags(Qt::ItemIsEnabled);  // only the keys can be selected
    Grid->setItem(i, 0, description);
    Grid->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(rows.Item(i).Keys)));
  }
  // An empty set leaves a disabled table with no rows.
  Grid->setEnabled(rows.Count() > 0);
}
