/*
 * Drives the report designer dialog on copies of the delivered report templates. Mouse events go
 * straight to its design canvas and keys go to the dialog. The results are read back from the band
 * tree, the property widgets, the canvas pixmap and the saved file. DesignCanvas::Dragged is also
 * checked on its own for how moves and resizes snap. Each widget test works in a TestEnv folder,
 * so any message box would be recorded in env.shown rather than shown.
 */
#include "../support/testenv.h"

#include "widgets/designcanvas.h"
#include "widgets/reportdesignerdialog.h"
#include "print/templatexml.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The preview's scale and the template's margins: where a millimetre of the band lands on the canvas.
constexpr double PxPerMm = 4;
// Measured in millimetres: the left and top margin of sdgr4.rmf's page. The codes test adds its
// own margin because zsmqd.rmf's top margin differs.
const QPointF HeaderOrigin(10, 5);

QPoint OnCanvas(const QPointF &bandMm)
{
    // Example: the centre of the page number box (140, 6.5, 50, 5.5) is (165, 9.25) mm, which is
    // (175, 14.25) with the margins and (700, 57) px at 4 px a millimetre. toPoint rounds, so a
    // point off the quarter-millimetre grid can land a fraction of a millimetre away.
    return ((bandMm + HeaderOrigin) * PxPerMm).toPoint();
}

void Mouse(QWidget *canvas, QEvent::Type type, const QPoint &at)
{
    // Press and move carry the left button as held, but a release carries none because the button
    // has just come up.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

void Drag(QWidget *canvas, const QPoint &from, const QPoint &to)
{
    // A press, two moves and a release, so the canvas sees a drag with movement between its ends
    // rather than a click. A drag of (700, 57) to (721, 70) px passes (710, 63) on the way.
    Mouse(canvas, QEvent::MouseButtonPress, from);
    Mouse(canvas, QEvent::MouseMove, (from + to) / 2);
    Mouse(canvas, QEvent::MouseMove, to);
    Mouse(canvas, QEvent::MouseButtonRelease, to);
}
} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private slots:
    void draggingSnapsToWholeMillimetres_data()
    {
        QTest::addColumn<QRectF>("geometry");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<QRectF>("expected");
        // 140 + 5.25 = 145.25 rounds to 145, and 6.5 + 3.25 = 9.75 rounds to 10: a move snaps the
        // moved corner to whole millimetres.
        QTest::newRow("move") << QRectF(140, 6.5, 50, 5.5) << QPointF(5.25, 3.25) << false << QRectF(145, 10, 50, 5.5);
        // 140 − 1.4 = 138.6 snaps to 139, while y, not moved, keeps its half millimetre.
        QTest::newRow("move across, the height stays") << QRectF(140, 6.5, 50, 5.5) << QPointF(-1.4, 0) << false
                                                       << QRectF(139, 6.5, 50, 5.5);
        // 10 − 20 and 3 − 7 would both be negative, and the box stops at 0 on each axis.
        QTest::newRow("move off the page") << QRectF(10, 3, 50, 5.5) << QPointF(-20, -7) << false
                                           << QRectF(0, 0, 50, 5.5);
        // A resize leaves the position alone: 50 − 10 = 40, and 5.5 + 2 = 7.5 rounds up to 8.
        QTest::newRow("resize") << QRectF(145, 10, 50, 5.5) << QPointF(-10, 2) << true << QRectF(145, 10, 40, 8);
        // 50 − 80 and 5.5 − 9 are both below one millimetre, and each side is held at 1.
        QTest::newRow("resize below one millimetre") << QRectF(145, 10, 50, 5.5) << QPointF(-80, -9) << true
                                                     << QRectF(145, 10, 1, 1);
        // A line of height 0 keeps height 0 rather than being raised to the 1 mm minimum, while
        // its length 32.2 snaps to 32.
        QTest::newRow("horizontal line stays horizontal") << QRectF(80, 11.6, 30, 0) << QPointF(2.2, 0) << true
                                                          << QRectF(80, 11.6, 32, 0);
    }

    void draggingSnapsToWholeMillimetres()
    {
        QFETCH(QRectF, geometry);
        QFETCH(QPointF, delta);
        QFETCH(bool, resize);
        QFETCH(QRectF, expected);
        QCOMPARE(DesignCanvas::Dragged(geometry, delta, resize), expected);
    }

    // With nothing staged the detail band is on the page once, and its elements are picked and dragged there.
    void detailElementsArePickedWithNothingStaged()
    {
        TestEnv env;
        // The copy lives in the test's folder, so saving never touches the delivered template.
        const QString file = env.dir.filePath(QStringLiteral("sdgr4.rmf"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_SOURCE_DIR "/report/sdgr4.rmf"), file));
        // Makes the copy writable by its owner whatever permissions the source file had, so the
        // dialog can save over it.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const ReportTemplate report = ReadReportTemplate(file);
        // With nothing staged the detail band is drawn once, right under the header and column
        // header, so its elements sit that far down the page.
        const double detailTop = report.band(ReportBand::Kind::Header).height
                                 + report.band(ReportBand::Kind::ColumnHeader).height;
        const QRectF name = report.band(ReportBand::Kind::Detail).elements.at(1).geometry;

        ReportDesignerDialog dialog(file, report, ReportData());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *canvas = dialog.findChild<DesignCanvas *>(QStringLiteral("lblPreview"));
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tvBands"));
        QVERIFY(canvas && tree);
        const QPointF at = name.center() + QPointF(0, detailTop);
        // Press on the middle of the detail band's second element and drag it 2 mm down.
        Drag(canvas, OnCanvas(at), OnCanvas(at + QPointF(0, 2)));
        // The tree lists the bands as top-level items with their elements as children, so
        // top-level item 2 is the detail band and its child 1 is the dragged element.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(2)->child(1));
        QVERIFY(dialog.isModified());
    }

    // The designer offers the fields a text may print, the codes' among them, and shows the codes band once under
    // the first line when nothing is staged, so that its elements are picked on the page too.
    void theFieldsAreOffered()
    {
        TestEnv env;
        const QString file = env.dir.filePath(QStringLiteral("zsmqd.rmf"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_SOURCE_DIR "/report/zsmqd.rmf"), file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const ReportTemplate report = ReadReportTemplate(file);
        const double codesTop = report.band(ReportBand::Kind::Header).height
                                + report.band(ReportBand::Kind::ColumnHeader).height
                                + report.band(ReportBand::Kind::Detail).height;
        const QRectF code = report.band(ReportBand::Kind::Codes).elements.at(1).geometry;

        ReportDesignerDialog dialog(file, report, ReportData());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *canvas = dialog.findChild<DesignCanvas *>(QStringLiteral("lblPreview"));
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tvBands"));
        auto *fields = dialog.findChild<QComboBox *>(QStringLiteral("cbField"));
        auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("edText"));
        QVERIFY(canvas && tree && fields && text);
        // The tree holds five top-level items, and item 3 is the codes band, which makes this
        // page's layout differ from sdgr4.rmf's.
        QCOMPARE(tree->topLevelItemCount(), 5);
        QVERIFY(tree->topLevelItem(3)->text(0).startsWith(QStringLiteral("追溯码")));
        // The page has a top margin of 10 mm here.
        const QPoint at = ((code.center() + QPointF(0, codesTop) + QPointF(10, 10)) * PxPerMm).toPoint();
        // A press and release without a move picks the element without changing it.
        Mouse(canvas, QEvent::MouseButtonPress, at);
        Mouse(canvas, QEvent::MouseButtonRelease, at);
        QCOMPARE(tree->currentItem(), tree->topLevelItem(3)->child(1));
        QCOMPARE(text->text(), QStringLiteral("[qzsm.zsm]"));
        QVERIFY(fields->isEnabled());
        QStringList offered;
        // Entry 0 of the combo is not a field and is skipped: the list starts at 1, and the combo
        // goes back to 0 after a pick.
        for (int i = 1; i < fields->count(); ++i)
            offered << fields->itemData(i).toString();
        QVERIFY(offered.contains(QStringLiteral("[qdddb_s.zsms]")));
        QVERIFY(offered.contains(QStringLiteral("[qzsm.zsm]")));
        // Picking a field puts it where the cursor stands.
        text->setCursorPosition(0);
        // The signal is emitted directly with the combo index, which is the field's place in
        // offered plus one for the leading entry.
        fields->activated(int(offered.indexOf(QStringLiteral("[qzsm.xh]"))) + 1);
        // The cursor was set to 0, so the picked field goes in front of the text already there.
        QCOMPARE(text->text(), QStringLiteral("[qzsm.xh][qzsm.zsm]"));
        QCOMPARE(fields->currentIndex(), 0);
        QVERIFY(dialog.isModified());
    }

    // The page number box of the header, dragged on the page, moved by the arrow keys and resized, every step
    // undone and redone, and saved in the template file.
    void dragUndoRedoAndSave()
    {
        TestEnv env;
        const QString file = env.dir.filePath(QStringLiteral("sdgr4.rmf"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_SOURCE_DIR "/report/sdgr4.rmf"), file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Reads the file again on each call, so every check sees what was last saved, not the
        // dialog's state. Element 5 of the header band is the page number box.
        const auto saved = [&file] { return ReadReportTemplate(file).band(ReportBand::Kind::Header).elements.at(5).geometry; };
        const QRectF original = saved();
        QCOMPARE(original, QRectF(140, 6.5, 50, 5.5));

        ReportDesignerDialog dialog(file, ReadReportTemplate(file), ReportData());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *canvas = dialog.findChild<DesignCanvas *>(QStringLiteral("lblPreview"));
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tvBands"));
        auto *x = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("spX"));
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("btnSave"));
        QVERIFY(canvas && tree && x && save);
        // Kept so the test can tell that the preview changes after the drag and comes back pixel
        // for pixel after the undo.
        const QImage before = canvas->pixmap().toImage();

        // A click on the box picks it; a drag of 5.25 mm across and 3.25 mm down lands on whole millimetres.
        Drag(canvas, OnCanvas(original.center()), OnCanvas(original.center() + QPointF(5.25, 3.25)));
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0)->child(5));
        QCOMPARE(x->value(), 145.0);
        QVERIFY(dialog.isModified());
        QVERIFY(canvas->pixmap().toImage() != before); // the preview follows
        save->click();
        // The same snap as the "move" row of the data above, now written to the file by the Save
        // button.
        QCOMPARE(saved(), QRectF(145, 10, 50, 5.5));

        QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(x->value(), 140.0);
        // The dialog stays modified after the undo because the last save held 145.
        QVERIFY(dialog.isModified());
        QCOMPARE(canvas->pixmap().toImage(), before);
        save->click();
        // Saving the undone state writes the original geometry back.
        QCOMPARE(saved(), original);
        QTest::keyClick(&dialog, Qt::Key_Y, Qt::ControlModifier);
        // Redo selects the box again in the tree as well as restoring its position.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0)->child(5));
        QCOMPARE(x->value(), 145.0);

        // Arrow keys on the page: two steps right are one change; Shift resizes.
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
        save->click();
        // Each Right press moves the box 1 mm, taking x from 145 to 147, and Shift+Down changes
        // only the height, taking 5.5 to 7.
        QCOMPARE(saved(), QRectF(147, 10, 50, 7));
        QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&dialog, Qt::Key_Z, Qt::ControlModifier);
        save->click();
        // Two undos take back both steps, the resize and the pair of moves, because the two arrow
        // presses count as one change.
        QCOMPARE(saved(), QRectF(145, 10, 50, 5.5));

        // The lower right corner pulls the size.
        Drag(canvas, OnCanvas(QPointF(195, 15.5)), OnCanvas(QPointF(185, 17.5)));
        save->click();
        QCOMPARE(saved(), QRectF(145, 10, 40, 8));
        // After the save nothing is pending, and no message box came up during any step.
        QVERIFY(!dialog.isModified());
        QVERIFY(env.shown.isEmpty());
        // The rest of the template is untouched.
        ReportTemplate expected = ReadReportTemplate(QStringLiteral(PELLORA_SOURCE_DIR "/report/sdgr4.rmf"));
        expected.band(ReportBand::Kind::Header).elements[5].geometry = QRectF(145, 10, 40, 8);
        const QString other = env.dir.filePath(QStringLiteral("expected.rmf"));
        // The expected file is the delivered template with this one geometry changed, written by
        // the same writer, so the byte comparison below fails on any other difference.
        WriteReportTemplate(expected, other);
        QFile written(file), wanted(other);
        QVERIFY(written.open(QIODevice::ReadOnly) && wanted.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), wanted.readAll());
    }
};

// The tests show widgets, so QTEST_MAIN is used here with a widget application.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
