#include "platform/web_browser.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/fonts.h"

namespace mirtal {

TWebBrowser::TWebBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(true);
  setOpenExternalLinks(false);
  setFont(PageFont());
}

void TWebBrowser::Navigate(const QString& path) {
  path_ = path;
  if (!QFileInfo(path).isFile()) {
    setHtml(QStringLiteral("<h3>Страница не найдена</h3><p>Не удалось открыть файл "
                           "<code>%1</code>.</p>")
                .arg(path.toHtmlEscaped()));
    return;
  }
  setSource(QUrl::fromLocalFile(path));
}

}  // namespace mirtal
