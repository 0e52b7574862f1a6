#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <array>
#include <functional>
#include <utility>

namespace framework {
class ComboBox;
class ListBox;
}  // namespace framework

namespace qtui {

// The rows of a framework list box, read where they live: the view asks only
// for the rows it draws, so a list of a million lines costs nothing to show.
class ListBoxModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit ListBoxModel(framework::ListBox& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The framework brackets each change to its rows with these calls.
  void RowsAboutToInsert(int index, int count);
  void RowsInserted();
  void RowsAboutToRemove(int index, int count);
  void RowsRemoved();
  // The list box is about to go away: the model shows no rows from now on.
  void Detach();

 private:
  framework::ListBox* list_;
};

// The items of a framework combo box, for the combo box's drop-down list.
class ComboBoxModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit ComboBoxModel(framework::ComboBox& combo, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Shows the items again when their number changed; returns whether it did.
  bool Refresh();
  void Detach();

 private:
  framework::ComboBox* combo_;
  int shownCount_ = 0;
};

// Draws one list line as plain text with its tab characters expanded to
// fixed tab stops, and gives every line the same size: as wide as the widest
// line, and never narrower than the list's horizontal extent or the view.
class ListLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  ListLineDelegate(QListView& view, const framework::ListBox& list, double tabStopPixels);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Takes the widths of rows just inserted into the widest line's; returns
  // whether the lines became wider. Plain ASCII lines, the common case, are
  // measured from a table, so that a million lines cost little.
  bool NoteRows(int index, int count);
  // The list was emptied: the widest line is measured afresh.
  void ForgetWidths() { widest_ = 0; }
  // The width of a line as drawn, in pixels, text margins included.
  int LineWidth(const QString& shown) const;

  void Detach() { list_ = nullptr; }

 private:
  double MeasureBytes(const std::string& bytes) const;
  double Measure(const QString& shown) const;

  QListView& view_;
  const framework::ListBox* list_;
  double tabStopPixels_;
  std::array<double, 128> asciiAdvance_{};
  int widest_ = 0;
};

// A list box's view: keys as a list box takes them (End and Page Down from
// no selection go to the end, a moved cursor always selects its row, Left
// and Right scroll sideways, Ctrl+C copies what the program gives), and a
// line too long for the view shows its whole text as a tooltip.
class ListLineView : public QListView {
  Q_OBJECT
 public:
  explicit ListLineView(QWidget* parent) : QListView(parent) {}

  // Rows came into the list: a key that found it empty moves to them now.
  void RowsArrived();
  // What Ctrl+C does: the program, not the view, knows what a line stands for.
  void SetCopyAction(std::function<void()> copy) { copy_ = std::move(copy); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void ApplyPendingKey();

  // A moving key pressed while the list was still empty (a search shows its
  // first file a moment after its window), or 0.
  int pendingKey_ = 0;
  std::function<void()> copy_;
};

}  // namespace qtui
