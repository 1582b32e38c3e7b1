#pragma once

#include <QTextBrowser>

namespace mirtal {

// The embedded HTML view: one operation, navigate to a local file.
class TWebBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TWebBrowser(QWidget* parent = nullptr);

  // Shows the page at the path; a missing page shows a message in the view.
  void Navigate(const QString& path);

  QString CurrentPath() const { return path_; }

 private:
  QString path_;
};

}  // namespace mirtal
