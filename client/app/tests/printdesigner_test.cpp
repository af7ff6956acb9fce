// The print designer across lost sessions: each 保存 of the designer, and the
// 是 of its closing question "模板已修改，是否保存？", asks to log in again and
// then stores the design, round after round, in the one designer the person
// opened; the template's properties refuse a name past its column with the
// limit's words and store nothing cut.
#include "pellardfixture.h"

#include "client/framework/report/tfrmreportprint.h"
#include "client/framework/report/tfrmreportprintprop.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/designcanvas.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportformat.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace printdesigner_test {

using namespace zelkor;
using namespace zelkor::client;
using namespace zelkor::client::testing;
// The test's press of a button, not the action guard's Press.
using zelkor::client::testing::Press;

const QString kFormNo = QStringLiteral("T7001");

void seed(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO REPORTINFO (ID, REPORTNAME, RTYPE, FORMNO, ISDEFAULT) VALUES (5, '客户清单', 0, '%1', 0)")
                        .arg(kFormNo));
}

// The stored template (REPORTCONTENT, null: nullopt) and name, read on a connection of the test's own.
struct Stored {
    std::optional<QByteArray> content;
    QString name;
};
Stored stored(ClientFixture &f)
{
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    Stored row;
    {
        db::Statement statement = account.prepare(read, QStringLiteral("SELECT REPORTCONTENT, REPORTNAME FROM REPORTINFO WHERE ID = 5"),
                                                  QStringLiteral("the template"));
        db::ResultSet rows = statement.openCursor(read);
        if (rows.fetch()) {
            if (!rows.row().isNull(0))
                row.content = rows.readBlob(0);
            row.name = rows.row().text(1);
        }
        rows.close();
    }
    read.commit();
    return row;
}

// The objects of the stored design; -1 when none is stored.
int storedObjects(ClientFixture &f)
{
    const Stored row = stored(f);
    if (!row.content)
        return -1;
    int count = 0;
    for (const report::Band &band : report::decodeTemplate(*row.content).bands)
        count += int(band.objects.size());
    return count;
}

// The print window of the form number over a small table, as a list opens it.
struct PrintWindow {
    data::MemTable rows;
    widgets::DataGrid grid;
    TFrmReportPrint window;
    PrintWindow()
    {
        rows.setFields({{QStringLiteral("ID"), data::FieldType::Integer}, {QStringLiteral("NAME"), data::FieldType::Text, 40}});
        grid.setTable(&rows);
        window.SetGridView(&grid);
        window.LoadReports(kFormNo, QStringLiteral("客户清单"), {&rows});
        window.show();
        QApplication::processEvents();
    }
};

// Places a text object on the designer's page header, as a person does with the palette and the mouse.
void placeText(report::ReportDesigner *designer, int round)
{
    report::DesignCanvas *canvas = designer->canvas();
    int band = -1;
    for (int i = 0; i < designer->report().bands.size(); ++i)
        if (designer->report().bands.at(i).name == QStringLiteral("PageHeader1"))
            band = i;
    ASSERT_GE(band, 0);
    Press(designer->paletteAction(report::ObjectKind::Text));
    const QPointF at = canvas->bandBody(band).topLeft()
                       + QPointF(designer->report().page.left * canvas->scale() + 4 + 60 * round, 4);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

QAction *designerAction(report::ReportDesigner *designer, const QString &caption)
{
    for (QAction *action : designer->findChildren<QAction *>())
        if (action->text() == caption)
            return action;
    return nullptr;
}

TEST(PrintDesignerAfterALostSession, EverySaveAndTheClosingQuestionStoreTheDesignInTheOneDesigner)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    PrintWindow print;
    ASSERT_TRUE(print.window.DtReport->locate({QStringLiteral("ID")}, {5}));

    int designers = 0;
    QList<int> storedAfter;
    QList<qsizetype> questionsAfter;
    ToldUser *toldPtr = nullptr;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *designer = qobject_cast<report::ReportDesigner *>(dialog);
        if (!designer || ++designers > 1) {
            dialog->reject();
            return;
        }
        QAction *save = designerAction(designer, QStringLiteral("保存"));
        QAction *close = designerAction(designer, QStringLiteral("关闭"));
        ASSERT_NE(save, nullptr);
        ASSERT_NE(close, nullptr);
        // Two rounds of 保存 after the server went away and came back without the session.
        for (int round = 1; round <= 2; ++round) {
            placeText(designer, round);
            f.RestartServer();
            Press(save);
            storedAfter << storedObjects(f.client());
            questionsAfter << toldPtr->logInQuestions().size();
        }
        // A third: the designer closed, its question answered 是.
        placeText(designer, 3);
        f.RestartServer();
        Press(close);
        storedAfter << storedObjects(f.client());
        questionsAfter << toldPtr->logInQuestions().size();
        if (designer->isVisible()) {
            ADD_FAILURE() << "the designer stayed open after its question was answered 是";
            designer->done(QDialog::Rejected);
        }
    });
    toldPtr = &told;
    told.AnswerLogInAgain(true);
    Press(print.window.btnDesign);
    QApplication::processEvents();

    EXPECT_EQ(designers, 1) << "no second designer opens after a login";
    EXPECT_EQ(storedAfter, QList<int>({1, 2, 3})) << "each round stores the design as it stands";
    EXPECT_EQ(questionsAfter, QList<qsizetype>({1, 2, 3})) << "each round asks to log in again";
    EXPECT_TRUE(told.questions().contains(QStringLiteral("模板已修改，是否保存？")));
    EXPECT_FALSE(told.boxes().contains(QStringLiteral("保存失败！")));
}

// 设计模板 reads the template as stored before the designer opens: after a
// lost session the question comes first, and after the login the one
// designer opens on what another operator stored meanwhile.
TEST(PrintDesignerOpening, ReadsTheTemplateAsStoredAfterTheQuestion)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    PrintWindow print;
    ASSERT_TRUE(print.window.DtReport->locate({QStringLiteral("ID")}, {5}));
    // Another operator renamed it since this window read the list.
    f.client().execOnAccount(QStringLiteral("UPDATE REPORTINFO SET REPORTNAME = '客户清单（新）' WHERE ID = 5"));
    f.RestartServer();

    QStringList designers;
    qsizetype questionsBefore = -1;
    ToldUser *toldPtr = nullptr;
    ToldUser told(false, [&](QDialog *dialog) {
        if (qobject_cast<report::ReportDesigner *>(dialog)) {
            designers << dialog->windowTitle();
            questionsBefore = toldPtr->logInQuestions().size();
        }
        dialog->reject();
    });
    toldPtr = &told;
    told.AnswerLogInAgain(true);
    Press(print.window.btnDesign);
    QApplication::processEvents();

    EXPECT_EQ(told.logInQuestions().size(), 1);
    ASSERT_EQ(designers.size(), 1);
    EXPECT_EQ(questionsBefore, 1) << "the question comes before the designer";
    EXPECT_TRUE(designers[0].contains(QStringLiteral("客户清单（新）"))) << designers[0].toStdString();
}

// The template's properties: a name of the column's length is stored whole;
// a longer one, typed or pasted, is refused with the limit's words and nothing is stored.
struct NameCase {
    int length;
    bool stored;
    bool pasted;  // a name nobody types: pasted with Ctrl+V
};

class PrintTemplateName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PrintTemplateName, PastItsColumnIsRefusedNeverCut)
{
    const NameCase which = GetParam();
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    PrintWindow print;
    ASSERT_TRUE(print.window.DtReport->locate({QStringLiteral("ID")}, {5}));
    QString name;
    for (int i = 0; i < which.length; ++i)
        name += QChar(u'A' + i % 26);

    bool dialogSeen = false;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *props = qobject_cast<TFrmReportPrintProp *>(dialog);
        if (!props) {
            dialog->reject();
            return;
        }
        dialogSeen = true;
        props->edtName->setFocus();
        QTest::keyClick(props->edtName, Qt::Key_A, Qt::ControlModifier);
        if (which.pasted) {
            QGuiApplication::clipboard()->setText(name);
            QTest::keyClick(props->edtName, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(props->edtName, name);
        }
        Press(props->btnSave);
        QApplication::processEvents();
        if (props->isVisible())
            Press(props->btnCancel);
    });
    Press(print.window.BtnEdit);
    QApplication::processEvents();

    ASSERT_TRUE(dialogSeen);
    if (which.stored) {
        EXPECT_EQ(stored(f.client()).name, name);
        EXPECT_TRUE(told.boxes().isEmpty()) << told.boxes().join(QLatin1Char('|')).toStdString();
    } else {
        EXPECT_EQ(stored(f.client()).name, QStringLiteral("客户清单"));
        EXPECT_EQ(told.boxes(), QStringList{QStringLiteral("模板名称 的长度不能超过200个字符！")});
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, PrintTemplateName,
                         ::testing::Values(NameCase{200, true, false}, NameCase{201, false, false}, NameCase{5000, false, true}),
                         [](const ::testing::TestParamInfo<NameCase> &info) {
                             return "Length" + std::to_string(info.param.length);
                         });

} // namespace printdesigner_test
