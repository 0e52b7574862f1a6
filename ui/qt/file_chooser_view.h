#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "framework/file_chooser.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace qtui {

// The open-file dialog drawn from the framework's chooser model: the folder
// at the top, its entries in a list, a field for typing a name or a path,
// Open and Cancel. What is listed and what may be picked is the model's
// to say; this class only shows it and passes the user's choices on.
class FileChooserView : public QDialog {
  Q_OBJECT
 public:
  FileChooserView(QWidget* parent, const framework::OpenFileRequest& request);

  // The full path picked, once the dialog was accepted.
  const std::optional<std::string>& Chosen() const { return chosen_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Shows the model's folder and entries again.
  void Refresh();
  // Opens the selected entry, or what the field names when it holds text.
  void Open();
  void Pick(std::optional<std::string> path);

  framework::FileChooser model_;
  std::optional<std::string> chosen_;
  QLabel* folder_ = nullptr;
  QListWidget* entries_ = nullptr;
  QLineEdit* name_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace qtui
