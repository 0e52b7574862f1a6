/*
 * Checks ShapeWindow, which turns a dialog template's unit coordinates into cell rectangles for a
 * terminal size, and PlaceWindows, which positions several window sizes on one screen. IndexOf
 * finds a control's rectangle by id, and ExpectInside checks that every rectangle stays inside the
 * window frame. The tests cover the natural scale, shrinking to small terminals, the results
 * window filling the screen, widening on request, labels and values lining up, and windows side by
 * side versus spread out.
 */
#include "ui/terminal/layout.h"

#include <gtest/gtest.h>

#include "framework/window.h"
#include "res/resource.h"
#include "res/templates.h"

namespace terminal {
namespace {

using framework::ControlKind;
using framework::DialogTemplate;

// The control's position in the template is also its index in WindowShape::controls. The result is
// -1 when no control has the id.
int IndexOf(const DialogTemplate& dialog, int id) {
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    if (dialog.controls[i].id == id)
      return static_cast<int>(i);
  }
  return -1;
}

// There must be one rectangle per control. The limits of height - 2 and width - 2 leave room for
// the frame. Only each control's bottom and left column are checked against them, not its right
// edge.
void ExpectInside(const DialogTemplate& dialog, const WindowShape& shape) {
  ASSERT_EQ(shape.controls.size(), dialog.controls.size());
  for (std::size_t i = 0; i < shape.controls.size(); ++i) {
    const CellRect& r = shape.controls[i];
    EXPECT_GE(r.row, 0) << "control " << i;
    EXPECT_GE(r.col, 0) << "control " << i;
    EXPECT_LE(r.Bottom(), shape.height - 2) << "control " << i;
    EXPECT_LE(r.col, shape.width - 2) << "control " << i;
  }
}

TEST(LayoutTest, CriteriaDialogKeepsFourByEightUnitsPerCellWhereItFits) {
  const DialogTemplate& dialog = res::FindFilesTemplate();
  // 24x80 is large enough for 4 horizontal and 8 vertical units per cell: 211 / 4 rounds up to 53
  // and 123 / 8 to 16.
  WindowShape shape = ShapeWindow(dialog, {24, 80});
  // 211 units, rounded up, a blank after its rightmost label, and the border.
  EXPECT_EQ(shape.width, 53 + 1 + 2);
  EXPECT_EQ(shape.height, 16 + 2);  // 123 units
  ExpectInside(dialog, shape);
  const CellRect& combo = shape.controls[IndexOf(dialog, res::IDC_START_DIRECTORY)];
  // A left edge of 25 units becomes column 25 / 4 = 6 with integer division.
  EXPECT_EQ(combo.col, 25 / 4);
  EXPECT_EQ(combo.height, 1) << "a combo box shows its field; its list drops down";
  const CellRect& pattern = shape.controls[IndexOf(dialog, res::IDC_FILENAME_PATTERN)];
  const CellRect& search = shape.controls[IndexOf(dialog, res::IDC_SEARCH)];
  const CellRect& cancel = shape.controls[IndexOf(dialog, framework::IDCANCEL)];
  // Scaling keeps the template's vertical order of controls.
  EXPECT_LT(search.row, cancel.row);
  EXPECT_GT(pattern.row, combo.row);
}

TEST(LayoutTest, DialogsScaleDownToFitASmallTerminal) {
  for (const DialogTemplate* dialog : {&res::FindFilesTemplate(), &res::SupportInfoTemplate()}) {
    // 12x40 is below the natural size, so both dialogs must shrink.
    WindowShape shape = ShapeWindow(*dialog, {12, 40});
    EXPECT_LE(shape.width, 40);
    EXPECT_LE(shape.height, 12);
    ExpectInside(*dialog, shape);
  }
}

TEST(LayoutTest, ResultsWindowFillsTheTerminalAndItsListTakesTheRoom) {
  const DialogTemplate& dialog = res::ListFilesTemplate();
  const int list = IndexOf(dialog, res::IDC_RESULTS_LIST);
  struct Case {
    CellSize screen;
    int minimumListRows;
  } cases[] = {{{24, 80}, 12}, {{60, 200}, 45}};
  for (const Case& c : cases) {
    WindowShape shape = ShapeWindow(dialog, c.screen);
    EXPECT_EQ(shape.width, c.screen.cols);
    EXPECT_EQ(shape.height, c.screen.rows);
    ExpectInside(dialog, shape);
    const CellRect& box = shape.controls[static_cast<std::size_t>(list)];
    EXPECT_GE(box.height, c.minimumListRows) << c.screen.cols << "x" << c.screen.rows;
    // The list's right edge must come within 4 cells of the frame's inner edge.
    EXPECT_GE(box.Right(), shape.width - 2 - 4) << "the list reaches across";
    // Every other control lies above the list, so the list takes the bottom of the window.
    for (std::size_t i = 0; i < shape.controls.size(); ++i) {
      if (static_cast<int>(i) != list) {
        EXPECT_LT(shape.controls[i].row, box.row) << "control " << i << " above the list";
      }
    }
  }
}

TEST(LayoutTest, AWideScreenWidensTheFieldsAndSpreadsTheButtons) {
  const DialogTemplate& criteria = res::FindFilesTemplate();
  const int pattern = IndexOf(criteria, res::IDC_FILENAME_PATTERN);
  const int searchString = IndexOf(criteria, res::IDC_SEARCH_STRING);
  // The third argument asks for widening. At 80 columns the result is the natural 53 + 1 + 2 = 56.
  WindowShape natural = ShapeWindow(criteria, {24, 80}, true);
  EXPECT_EQ(natural.width, 56) << "at 80 columns it keeps its size";
  WindowShape wide = ShapeWindow(criteria, {50, 200}, true);
  EXPECT_LE(wide.width, 200);
  EXPECT_GT(wide.width, natural.width);
  ExpectInside(criteria, wide);
  EXPECT_GT(wide.controls[static_cast<std::size_t>(pattern)].width,
            natural.controls[static_cast<std::size_t>(pattern)].width);
  EXPECT_GT(wide.controls[static_cast<std::size_t>(searchString)].width,
            natural.controls[static_cast<std::size_t>(searchString)].width);
  // Without the flag, even a 200-column screen leaves the width natural.
  EXPECT_EQ(ShapeWindow(criteria, {50, 200}).width, natural.width) << "unless asked to widen";

  const DialogTemplate& results = res::ListFilesTemplate();
  const auto editor = static_cast<std::size_t>(IndexOf(results, res::IDC_EDITOR_PATH));
  const auto another = static_cast<std::size_t>(IndexOf(results, res::IDC_ANOTHER_SEARCH));
  // The results window is shaped without the flag, yet a wider screen still widens its editor
  // field and moves Another Search right.
  WindowShape narrow = ShapeWindow(results, {24, 80});
  WindowShape spread = ShapeWindow(results, {50, 200});
  EXPECT_GT(spread.controls[editor].width, narrow.controls[editor].width);
  EXPECT_GT(spread.controls[another].col, narrow.controls[another].col);
  ExpectInside(results, spread);
}

// "Program Version:" once ran into its value, so it was drawn further left
// than "Program Name:", over the group box's line.
TEST(LayoutTest, ValuesStartOneBlankAfterTheirLabelsAndLineUp) {
  const DialogTemplate& dialog = res::SupportInfoTemplate();
  // Fixed indices into the template, guarded by the caption ASSERTs below.
  const int nameLabel = 2;
  const int versionLabel = 4;
  ASSERT_EQ(dialog.controls[nameLabel].caption, "Program Name:");
  ASSERT_EQ(dialog.controls[versionLabel].caption, "Program Version:");
  const auto name = static_cast<std::size_t>(IndexOf(dialog, res::IDC_PROGRAM_NAME));
  const auto version = static_cast<std::size_t>(IndexOf(dialog, res::IDC_PROGRAM_VERSION));
  for (CellSize screen : {CellSize{24, 80}, CellSize{15, 40}, CellSize{30, 120}}) {
    WindowShape shape = ShapeWindow(dialog, screen);
    const CellRect& widest = shape.controls[versionLabel];
    EXPECT_EQ(shape.controls[nameLabel].col, widest.col) << screen.cols;
    EXPECT_EQ(shape.controls[name].col, shape.controls[version].col) << screen.cols;
    // 16 is the length of "Program Version:". The value must start at least one blank after it.
    EXPECT_GE(shape.controls[version].col, widest.col + 16 + 1) << screen.cols;
    ExpectInside(dialog, shape);
  }
}

TEST(LayoutTest, WindowsGoSideBySideWhenTheyFitElseSpreadOverTheScreen) {
  const CellSize criteria{18, 55};
  const CellSize support{14, 47};
  // 55 + 47 = 102 columns fit in 120, so the windows share a row and the second starts after the
  // first.
  std::vector<CellRect> wide = PlaceWindows({criteria, support}, {30, 120});
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].row, wide[1].row);
  EXPECT_GT(wide[1].col, wide[0].Right() - 1);
  EXPECT_LE(wide[1].Right(), 120);

  // 102 columns do not fit in 80, so the first window goes to the top-left corner and the second
  // ends at the bottom-right corner.
  std::vector<CellRect> narrow = PlaceWindows({criteria, support}, {24, 80});
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_EQ(narrow[0].row, 0);
  EXPECT_EQ(narrow[0].col, 0);
  EXPECT_EQ(narrow[1].Bottom(), 24);
  EXPECT_EQ(narrow[1].Right(), 80);

  std::vector<CellRect> alone = PlaceWindows({criteria}, {24, 80});
  ASSERT_EQ(alone.size(), 1u);
  // A lone window is centred: (80 - 55) / 2 = 12 and (24 - 18) / 2 = 3.
  EXPECT_EQ(alone[0].col, (80 - 55) / 2);
  EXPECT_EQ(alone[0].row, (24 - 18) / 2);
}

}  // namespace
}  // namespace terminal
