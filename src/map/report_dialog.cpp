/*
 * Builds the dialog that gathers a report's title details and target folder, and asks through it
 * whether to write. The caller constructs a ReportDialog with starting values, passes it to
 * AskReport, and on true reads Details() and Folder() from the same object, whose fields keep
 * their text after it closes. One asker, shared by the whole process, can answer instead of the
 * user.
 */
#include "map/report_dialog.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "platform/controls.h"
#include "platform/errors.h"

namespace mirtal {
namespace {

// Empty until SetReportAsker fills it. Being a local static, it is made on first use, whatever the
// order of start-up.
ReportAsker& Asker() {
  static ReportAsker asker;
  return asker;
}

QLineEdit* Field(QWidget* parent, const char* name, const std::string& text) {
  auto* edit = new QLineEdit(Text(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(360);
  // Shows the beginning of a text too long for the field, not its end.
  edit->setCursorPosition(0);
  return edit;
}

}  // namespace

ReportDialog::ReportDialog(QWidget* parent, const ReportDetails& details, const QString& folder)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ReportDialog"));
  setWindowTitle(QStringLiteral("Отчёт"));
  auto* form = new QFormLayout;
  SiteEdit = Field(this, "SiteEdit", details.site);
  AddressEdit = Field(this, "AddressEdit", details.address);
  OrganisationEdit = Field(this, "OrganisationEdit", details.organisation);
  AuthorEdit = Field(this, "AuthorEdit", details.author);
  FolderEdit = Field(this, "FolderEdit", Utf8(folder));
  BrowseButton = new QPushButton(QStringLiteral("Обзор…"), this);
  BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(FolderEdit, 1);
  folderRow->addWidget(BrowseButton);
  form->addRow(QStringLiteral("Объект"), SiteEdit);
  form->addRow(QStringLiteral("Адрес"), AddressEdit);
  form->addRow(QStringLiteral("Организация"), OrganisationEdit);
  form->addRow(QStringLiteral("Исполнитель"), AuthorEdit);
  form->addRow(QStringLiteral("Папка"), folderRow);
  WriteButton = new QPushButton(QStringLiteral("Записать"), this);
  WriteButton->setObjectName(QStringLiteral("WriteButton"));
  WriteButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(WriteButton);
  buttons->addWidget(CancelButton);
  // Given the dialog as parent, this layout becomes its own; form and buttons have no parent until
  // they are added to it.
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(form);
  outer->addLayout(buttons);
  connect(WriteButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  ConnectHandler(BrowseButton, &QPushButton::clicked, this, &ReportDialog::BrowseClick);
}

// The values are positional and must follow the order of ReportDetails' members. Spaces at the
// ends are dropped, so a blank field comes back empty.
ReportDetails ReportDialog::Details() const {
  return {Utf8(SiteEdit->text().trimmed()), Utf8(AddressEdit->text().trimmed()),
          Utf8(OrganisationEdit->text().trimmed()), Utf8(AuthorEdit->text().trimmed())};
}

QString ReportDialog::Folder() const { return FolderEdit->text().trimmed(); }

void ReportDialog::BrowseClick() {
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка отчёта"),
                                                           FolderEdit->text());
  // A cancelled choice returns an empty string and leaves the typed folder as it was. Qt gives
  // paths with forward slashes, so on Windows C:/Maps is shown as C:\Maps.
  if (!chosen.isEmpty()) FolderEdit->setText(QDir::toNativeSeparators(chosen));
}

void SetReportAsker(ReportAsker asker) { Asker() = std::move(asker); }

bool AskReport(ReportDialog& dialog) {
  // With an asker set, the dialog is never shown and the asker's answer stands; setting an empty
  // one brings the modal dialog back.
  if (Asker()) return Asker()(dialog);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace mirtal
