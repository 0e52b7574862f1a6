/*
 * A Qt dialog that shows a FileChooser model and passes user actions to it. Selecting, activating
 * or typing a name calls the model's Select, Activate or Choose, each of which may return a path.
 * Pick then either accepts the dialog with that path or redraws the view from the model. The
 * refreshing_ flag keeps the list's own changes during Refresh from being fed back into the model.
 */
#include "ui/qt/file_chooser_view.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qtui {

namespace {

// Uses the file system's local encoding, so a path converted by ToLocal comes back as the same
// bytes.
QString FromLocal(const std::string& text) {
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ToLocal(const QString& text) {
  QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

FileChooserView::FileChooserView(QWidget* parent, const framework::OpenFileRequest& request)
    : QDialog(parent), model_(request) {
  setObjectName(QStringLiteral("file"));
  setWindowTitle(QString::fromUtf8(request.title.c_str()));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel(tr("Look in:"), this));
  folder_ = new QLabel(this);
  folder_->setObjectName(QStringLiteral("folder"));
  // Plain text, so a folder name is never read as markup.
  folder_->setTextFormat(Qt::PlainText);
  top->addWidget(folder_, 1);
  layout->addLayout(top);
  entries_ = new QListWidget(this);
  entries_->setObjectName(QStringLiteral("entries"));
  layout->addWidget(entries_, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(new QLabel(tr("File name:"), this));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("fileNameEdit"));
  bottom->addWidget(name_, 1);
  layout->addLayout(bottom);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* open = new QPushButton(tr("&Open"), this);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  // Enter is taken by the list and the field themselves (see keyPressEvent);
  // a default button would act on it a second time.
  for (QPushButton* button : {open, cancel})
    button->setAutoDefault(false);
  buttons->addWidget(open);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(480, 360);

  connect(open, &QPushButton::clicked, this, [this] { Open(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(name_, &QLineEdit::returnPressed, this, [this] { Open(); });
  connect(entries_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 while the list is cleared; changes made by Refresh itself are skipped.
    if (!refreshing_ && row >= 0)
      model_.Select(row);
  });
  // Activation selects the row first, so Activate acts on the item that was activated and not on
  // an earlier selection.
  connect(entries_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    model_.Select(entries_->row(item));
    Pick(model_.Activate());
  });
  Refresh();
}

void FileChooserView::keyPressEvent(QKeyEvent* event) {
  // The list and the field act on Enter and then pass it up; it stops here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void FileChooserView::Refresh() {
  refreshing_ = true;
  folder_->setText(FromLocal(model_.Directory()));
  entries_->clear();
  for (const framework::FileChooser::Entry& entry : model_.Entries())
    entries_->addItem(FromLocal(entry.isDirectory ? entry.name + "/" : entry.name));
  // This is set while refreshing_ is true, so the model's own selection is not echoed back to it.
  entries_->setCurrentRow(model_.Selected());
  refreshing_ = false;
}

void FileChooserView::Open() {
  QString typed = name_->text();
  // With an empty field, Open acts on the selected entry, just as activating it would.
  if (typed.isEmpty()) {
    Pick(model_.Activate());
    return;
  }
  std::optional<std::string> path = model_.Choose(ToLocal(typed));
  // The field is cleared whether or not Choose returned a path.
  name_->clear();
  Pick(std::move(path));
}

void FileChooserView::Pick(std::optional<std::string> path) {
  if (path) {
    chosen_ = std::move(path);
    accept();
    return;
  }
  // Without a path, the model may have changed its folder or entries, so the view is redrawn from
  // it.
  Refresh();
}

}  // namespace qtui
