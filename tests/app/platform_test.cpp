#include <QTest>

#include "platform/form.h"
#include "platform/jpeg.h"
#include "platform/string_grid.h"

class PlatformTest : public QObject {
  Q_OBJECT

 private slots:
  void gridKeepsACellBeyondItsSizeUntilItGrows() {
    mirtal::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(10);
    grid.SetCell(4, 0, QStringLiteral("     КОП"));
    QCOMPARE(grid.ColCount(), 4);
    QCOMPARE(grid.Cell(4, 0), QStringLiteral("     КОП"));
    grid.SetColCount(5);
    QCOMPARE(grid.Cell(4, 0), QStringLiteral("     КОП"));
    QCOMPARE(grid.item(0, 4)->text(), QStringLiteral("     КОП"));
  }

  void gridCellsAreNotEditableAndShowTheirFullTextAsTooltip() {
    mirtal::TStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetCell(0, 1, QStringLiteral("абразивно-металлическая пыль"));
    QVERIFY(!(grid.item(1, 0)->flags() & Qt::ItemIsEditable));
    QCOMPARE(grid.item(1, 0)->toolTip(), QStringLiteral("абразивно-металлическая пыль"));
  }

  void newColumnsTakeTheDefaultWidth() {
    mirtal::TStringGrid grid;
    grid.SetDefaultColWidth(80);
    grid.SetColCount(4);
    grid.SetColWidth(0, 160);
    grid.SetColCount(5);
    QCOMPARE(grid.ColWidth(0), 160);
    QCOMPARE(grid.ColWidth(4), 80);
  }

  void gridStartsAtItsFirstFreeCellAndNeverSelectsAHeading() {
    mirtal::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(9);
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(grid.currentColumn(), 1);
    QVERIFY(grid.selectedItems().isEmpty());
    QVERIFY(!(grid.item(0, 2)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(grid.item(3, 0)->flags() & Qt::ItemIsSelectable));
    QVERIFY(grid.item(3, 2)->flags() & Qt::ItemIsSelectable);
  }

  void jpegDecodesOnlyTheRowsAskedFor() {
    const QString path = QStringLiteral(MIRTAL_SOURCE_DIR "/data/menu.jpg");
    const QImage whole = mirtal::LoadJpeg(path);
    QCOMPARE(whole.size(), QSize(650, 500));
    const QImage top = mirtal::LoadJpeg(path, 428);
    QCOMPARE(top.size(), QSize(650, 428));
    QCOMPARE(top, whole.copy(0, 0, 650, 428));
    QCOMPARE(mirtal::LoadJpeg(path, 900).size(), QSize(650, 500));
  }
};

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
