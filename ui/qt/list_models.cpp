#include "ui/qt/list_models.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/window.h"
#include "platform/text/visible_text.h"

namespace qtui {

namespace {
QString FromBytes(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A line as the list shows it: control characters visible, tabs kept for
// the tab stops.
QString ShownLine(const std::string& bytes) {
  return FromBytes(platform::ToVisibleText(bytes, true));
}

double NextTabStop(double x, double tabStop) {
  return tabStop > 0 ? (std::floor(x / tabStop) + 1) * tabStop : x;
}

// The whole of a long line for a tooltip: plain text broken into pieces the
// screen can hold, tabs as blanks.
QString ToolTipFor(const QString& shown) {
  constexpr qsizetype kPiece = 100;
  QString expanded;
  for (QChar c : shown) {
    if (c == u'\t') {
      expanded += QString(8 - expanded.size() % 8, u' ');
    } else {
      expanded += c;
    }
  }
  QString pieces;
  for (qsizetype at = 0; at < expanded.size();) {
    qsizetype length = std::min(kPiece, expanded.size() - at);
    if (at + length < expanded.size() && expanded[at + length - 1].isHighSurrogate())
      --length;
    if (!pieces.isEmpty())
      pieces += u'\n';
    pieces += expanded.mid(at, length).toHtmlEscaped();
    at += length;
  }
  // Rich text only to keep the blanks and pieces; the text itself is escaped.
  return QStringLiteral("<qt><pre>") + pieces + QStringLiteral("</pre></qt>");
}

}  // namespace

// ---- ListBoxModel

ListBoxModel::ListBoxModel(framework::ListBox& list, QObject* parent)
    : QAbstractListModel(parent), list_(&list) {}

int ListBoxModel::rowCount(const QModelIndex& parent) const {
  return (parent.isValid() || !list_) ? 0 : list_->GetCount();
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  if (!list_ || !index.isValid() || index.row() >= list_->GetCount())
    return {};
  if (role == Qt::DisplayRole)
    return ShownLine(list_->GetText(index.row()));
  return {};
}

void ListBoxModel::RowsAboutToInsert(int index, int count) {
  beginInsertRows(QModelIndex(), index, index + count - 1);
}

void ListBoxModel::RowsInserted() {
  endInsertRows();
}

void ListBoxModel::RowsAboutToRemove(int index, int count) {
  beginRemoveRows(QModelIndex(), index, index + count - 1);
}

void ListBoxModel::RowsRemoved() {
  endRemoveRows();
}

void ListBoxModel::Detach() {
  beginResetModel();
  list_ = nullptr;
  endResetModel();
}

// ---- ComboBoxModel

ComboBoxModel::ComboBoxModel(framework::ComboBox& combo, QObject* parent)
    : QAbstractListModel(parent), combo_(&combo), shownCount_(combo.GetCount()) {}

int ComboBoxModel::rowCount(const QModelIndex& parent) const {
  return (parent.isValid() || !combo_) ? 0 : shownCount_;
}

QVariant ComboBoxModel::data(const QModelIndex& index, int role) const {
  if (!combo_ || !index.isValid() || index.row() >= combo_->GetCount())
    return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return FromBytes(combo_->GetLBText(index.row()));
  return {};
}

bool ComboBoxModel::Refresh() {
  if (!combo_ || combo_->GetCount() == shownCount_)
    return false;
  // Items are only ever added, at any place of the sorted list; a reset is
  // the simple and, for a history of a few entries, cheap way to show them.
  beginResetModel();
  shownCount_ = combo_->GetCount();
  endResetModel();
  return true;
}

void ComboBoxModel::Detach() {
  beginResetModel();
  combo_ = nullptr;
  shownCount_ = 0;
  endResetModel();
}

// ---- ListLineDelegate

ListLineDelegate::ListLineDelegate(QListView& view, const framework::ListBox& list,
                                   double tabStopPixels)
    : QStyledItemDelegate(&view), view_(view), list_(&list), tabStopPixels_(tabStopPixels) {
  QFontMetricsF metrics(view.font());
  for (std::size_t c = 0x20; c < asciiAdvance_.size(); ++c)
    asciiAdvance_[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
}

double ListLineDelegate::Measure(const QString& shown) const {
  QFontMetricsF metrics(view_.font());
  double x = 0;
  qsizetype start = 0;
  for (;;) {
    qsizetype tab = shown.indexOf(u'\t', start);
    x += metrics.horizontalAdvance(shown.mid(start, tab < 0 ? -1 : tab - start));
    if (tab < 0)
      return x;
    x = NextTabStop(x, tabStopPixels_);
    start = tab + 1;
  }
}

double ListLineDelegate::MeasureBytes(const std::string& bytes) const {
  double x = 0;
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80)
      return Measure(ShownLine(bytes));  // rare enough to measure exactly
    if (c == '\t') {
      x = NextTabStop(x, tabStopPixels_);
    } else if (c < 0x20 || c == 0x7F) {
      x += asciiAdvance_['^'] + asciiAdvance_[c == 0x7F ? '?' : c + 0x40];
    } else {
      x += asciiAdvance_[c];
    }
  }
  return x;
}

int ListLineDelegate::LineWidth(const QString& shown) const {
  // The text margins of the item, as the style puts them, and a pixel or two
  // for kerning, which the sum of advances leaves out.
  int margin = 2 * (view_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view_) + 1);
  return static_cast<int>(std::ceil(Measure(shown))) + margin + 2;
}

bool ListLineDelegate::NoteRows(int index, int count) {
  if (!list_)
    return false;
  int margin = 2 * (view_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view_) + 1);
  double widest = 0;
  for (int row = index; row < index + count && row < list_->GetCount(); ++row)
    widest = std::max(widest, MeasureBytes(list_->GetText(row)));
  int width = static_cast<int>(std::ceil(widest)) + margin + 2;
  if (width <= widest_)
    return false;
  widest_ = width;
  return true;
}

void ListLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  QString text = item.text;
  item.text.clear();
  const QWidget* widget = item.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The style draws background, selection and focus; the text is drawn here
  // so that tabs land on the list's tab stops.
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

  QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  if (textRect.isEmpty())
    textRect = item.rect;
  QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
  textOption.setWrapMode(QTextOption::NoWrap);
  textOption.setTabStopDistance(tabStopPixels_);
  bool selected = (item.state & QStyle::State_Selected) != 0;
  QPalette::ColorGroup group =
      (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  painter->save();
  painter->setClipRect(textRect);
  painter->setFont(item.font);
  painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(QRectF(textRect), text, textOption);
  painter->restore();
}

QSize ListLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QSize natural = QStyledItemDelegate::sizeHint(option, index);
  int extent = list_ ? list_->GetHorizontalExtent() : 0;
  int width = std::max({extent, widest_, view_.viewport()->width()});
  int height = std::max(natural.height(), option.fontMetrics.height() + 2);
  return {width, height};
}

// ---- ListLineView

void ListLineView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    // Never the view's own copy of the shown line, marker and number included.
    if (copy_)
      copy_();
    event->accept();
    return;
  }
  int key = event->key();
  Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((key == Qt::Key_Left || key == Qt::Key_Right) && modifiers == Qt::NoModifier) {
    horizontalScrollBar()->triggerAction(key == Qt::Key_Left
                                             ? QAbstractSlider::SliderSingleStepSub
                                             : QAbstractSlider::SliderSingleStepAdd);
    event->accept();
    return;
  }
  int rows = model() ? model()->rowCount() : 0;
  bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
               key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
  pendingKey_ = 0;
  if (moves && rows == 0) {
    pendingKey_ = key;
    event->accept();
    return;
  }
  if (moves && rows > 0 && !selectionModel()->hasSelection() &&
      (key == Qt::Key_End || key == Qt::Key_PageDown)) {
    // From no selection, as a list box does: to the end, not the first row.
    QModelIndex last = model()->index(rows - 1, 0);
    selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    scrollTo(last);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
  // A key that moves the cursor selects its row, whatever the modifiers: a
  // list box has no cursor apart from its selection.
  QModelIndex current = currentIndex();
  if (moves && current.isValid() && !selectionModel()->isSelected(current))
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
}

void ListLineView::mousePressEvent(QMouseEvent* event) {
  pendingKey_ = 0;
  QListView::mousePressEvent(event);
}

void ListLineView::RowsArrived() {
  // Later, from the event loop: the rows come from the program's own work,
  // which takes no user input while it runs.
  if (pendingKey_ != 0)
    QTimer::singleShot(0, this, [this] { ApplyPendingKey(); });
}

void ListLineView::ApplyPendingKey() {
  int rows = model() ? model()->rowCount() : 0;
  if (pendingKey_ == 0 || rows == 0)
    return;
  int key = std::exchange(pendingKey_, 0);
  if (selectionModel()->hasSelection())
    return;
  bool toEnd = key == Qt::Key_End || key == Qt::Key_PageDown;
  QModelIndex index = model()->index(toEnd ? rows - 1 : 0, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

bool ListLineView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip)
    return QListView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  QModelIndex index = indexAt(help->pos());
  auto* lines = qobject_cast<ListLineDelegate*>(itemDelegate());
  QString shown = index.isValid() ? index.data().toString() : QString();
  if (!lines || shown.isEmpty() || lines->LineWidth(shown) <= viewport()->width()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  QToolTip::showText(help->globalPos(), ToolTipFor(shown), viewport(), visualRect(index));
  return true;
}

}  // namespace qtui
