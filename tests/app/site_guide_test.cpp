// The site description page as the build ships it: it loads, and its link opens the
// user guide that lies beside it, rendered, with a way back.
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include "app/site_window.h"
#include "store/ini_file.h"

namespace {

// The first piece of text that links to href, as a cursor on it.
QTextCursor LinkTo(QTextDocument* document, const QString& href) {
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().isAnchor() && fragment.charFormat().anchorHref() == href) {
        QTextCursor cursor(document);
        cursor.setPosition(fragment.position() + fragment.length() / 2);
        return cursor;
      }
    }
  }
  return {};
}

bool HasTable(QTextDocument* document) {
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    if (cursor.currentTable()) return true;
  }
  return false;
}

}  // namespace

class SiteGuideTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    mirtal::SetProgramFolder(MIRTAL_PROGRAM_DIR);
    form_ = new TForm2;
  }
  void cleanup() { delete form_; }

  void theShippedPageLoadsWithItsPlan() {
    form_->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    mirtal::TWebBrowser* view = form_->WebBrowser1;
    QCOMPARE(view->source(), QUrl::fromLocalFile(TForm2::PagePath()));
    QVERIFY(view->toPlainText().contains(u"Основные данные"));
    QVERIFY(!view->toPlainText().contains(u"Страница не найдена"));
    QVERIFY(!view->document()
                 ->resource(QTextDocument::ImageResource, view->source().resolved(QUrl("plan.png")))
                 .isNull());
  }

  void itsLinkOpensTheGuideBesideItAndAltLeftComesBack() {
    form_->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    mirtal::TWebBrowser* view = form_->WebBrowser1;
    const QUrl page = view->source();

    const QTextCursor link = LinkTo(view->document(), QStringLiteral("user-guide.md"));
    QVERIFY2(!link.isNull(), "the page has no link to the user guide");
    const QUrl guide = page.resolved(QUrl(QStringLiteral("user-guide.md")));
    QVERIFY2(QFileInfo(guide.toLocalFile()).isFile(), qPrintable(guide.toLocalFile()));

    // Clicked as a user clicks it.
    view->setTextCursor(link);
    view->ensureCursorVisible();
    const QPoint at = view->cursorRect(link).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(view->source(), guide);

    // Shown as a formatted document, not as its Markdown source.
    const QTextBlock title = view->document()->begin();
    QCOMPARE(title.text(), QStringLiteral("Мирталь: руководство пользователя"));
    QCOMPARE(title.blockFormat().headingLevel(), 1);
    QVERIFY(!view->toPlainText().contains(u"## "));
    QVERIFY(view->toPlainText().contains(u"Порядок работы"));
    QVERIFY(HasTable(view->document()));

    // It begins with the user's part; how to build and install the program is on a page
    // of its own beside it.
    const QString text = view->toPlainText();
    const QString userPart = text.left(text.indexOf(u"Порядок работы"));
    QVERIFY(userPart.contains(u"Что считает программа"));
    for (const char* building : {"scripts/", "cmake", "mirtal-setup-x64.exe", "Переносная папка"})
      QVERIFY2(!userPart.contains(QString::fromUtf8(building)), building);
    QVERIFY(!LinkTo(view->document(), QStringLiteral("installation.md")).isNull());
    QFile installation(page.resolved(QUrl(QStringLiteral("installation.md"))).toLocalFile());
    QVERIFY(installation.open(QIODevice::ReadOnly));
    const QString notes = QString::fromUtf8(installation.readAll());
    QVERIFY(notes.contains(u"scripts/run"));
    QVERIFY(notes.contains(u"mirtal-setup-x64.exe"));
    QVERIFY(notes.contains(u"(user-guide.md)"));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(view->source(), page);
    QVERIFY(view->toPlainText().contains(u"Основные данные"));
  }

 private:
  TForm2* form_ = nullptr;
};

QTEST_MAIN(SiteGuideTest)
#include "site_guide_test.moc"
