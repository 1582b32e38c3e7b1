#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "map/map_settings.h"

class QLineEdit;
class QPushButton;

namespace mirtal {

// "Отчёт": what the report's title page says and the folder its three files go to.
class ReportDialog final : public QDialog {
  Q_OBJECT

 public:
  ReportDialog(QWidget* parent, const ReportDetails& details, const QString& folder);

  QLineEdit* SiteEdit = nullptr;
  QLineEdit* AddressEdit = nullptr;
  QLineEdit* OrganisationEdit = nullptr;
  QLineEdit* AuthorEdit = nullptr;
  QLineEdit* FolderEdit = nullptr;
  QPushButton* BrowseButton = nullptr;
  QPushButton* WriteButton = nullptr;
  QPushButton* CancelButton = nullptr;

  ReportDetails Details() const;
  QString Folder() const;

 private:
  void BrowseClick();
};

// Shows the dialog and tells whether the report is to be written; tests put an asker of
// their own in its place, which fills the dialog's fields.
using ReportAsker = std::function<bool(ReportDialog& dialog)>;
void SetReportAsker(ReportAsker asker);
bool AskReport(ReportDialog& dialog);

}  // namespace mirtal
