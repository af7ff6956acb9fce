// Two operators on one record that has detail rows: the other operator saves
// a master field and a detail row while the person types over both in his
// card; his 保存 brings one conflict dialog for the whole record, each of
// its choices stores exactly what was chosen (read back from the database),
// and 取消 leaves the card as it was typed and stores nothing.
#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/collaboration/tfrm_buginfo.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/tfrmworkplaninfo.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/richtextcodec.h"
#include "platform/widgets/richtexteditor.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

namespace wholerecordconflict_test {

using zelkor::client::TFrmSaveConflict;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::SecondSession;
using zelkor::client::testing::TypeText;
using zelkor::server::testing::TestServer;

// What the person chooses in the dialog: for the master's field and for the detail row's.
struct Choice {
    const char *name;
    bool masterStored = false;
    bool detailStored = false;
    bool cancel = false;
};
const Choice kChoices[] = {
    {"您的输入", false, false, false},
    {"当前存储值", true, true, false},
    {"主表当前存储值，明细您的输入", true, false, false},
    {"主表您的输入，明细当前存储值", false, true, false},
    {"取消", false, false, true},
};

template <typename Card>
std::unique_ptr<Card> openCard(int id)
{
    auto card = std::make_unique<Card>();
    card->RecordID = id;
    card->Mode = TZKRDataInfo::ModeModify;
    card->InitForm();
    card->show();
    QApplication::setActiveWindow(card.get());
    return card;
}

// Replaces what an editor holds as a person does: a click into it, Ctrl+A, then the text through the input method.
void typeOver(QWidget *editor, const QString &text)
{
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(5, 5));
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
}

// Opens the grid's cell of the row and field as a double click does, types over it and presses Enter.
void typeIntoCell(zelkor::widgets::DataGrid *grid, int row, const QString &field, const QString &text)
{
    const QModelIndex cell = grid->model()->index(row, grid->columnOf(field));
    ASSERT_TRUE(cell.isValid()) << field.toStdString();
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QWidget *editor = grid->indexWidget(cell);
    if (!editor)
        editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr) << "the cell opens";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The dialog as the person reads and answers it: the captions of its lines,
// then a click on each line's choice and on 保存 or 取消.
struct DialogAnswer {
    QStringList captions;
    QStringList missing;  // choices the dialog did not offer
    int windows = 0;
};

// Runs press (the card's 保存) and answers every conflict dialog that comes
// up: the choice named stored_<name> for each name in storedOf, yours_ for the rest.
DialogAnswer answerConflicts(const std::function<void()> &press, const QStringList &storedOf,
                             const QStringList &yoursOf, bool cancel)
{
    DialogAnswer answer;
    ModalDriver<TFrmSaveConflict> driver([&](TFrmSaveConflict *dialog) {
        for (int row = 0; row < dialog->gridConflict->rowCount(); ++row)
            answer.captions << dialog->gridConflict->item(row, 0)->text();
        const auto choose = [&](const QString &name) {
            auto *radio = dialog->findChild<QRadioButton *>(name);
            if (!radio) {
                answer.missing << name;
                return;
            }
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        };
        for (const QString &name : storedOf)
            choose(QStringLiteral("stored_") + name);
        for (const QString &name : yoursOf)
            choose(QStringLiteral("yours_") + name);
        QTest::mouseClick(dialog->findChild<QPushButton *>(cancel ? QStringLiteral("btnCancel") : QStringLiteral("btnSave")),
                          Qt::LeftButton);
    });
    press();
    answer.windows = driver.windows;
    return answer;
}

QString documentText(const QVariant &stored)
{
    return QTextDocumentFragment::fromHtml(
               zelkor::widgets::DecodeRichText(stored.toByteArray()).content.html)
        .toPlainText()
        .trimmed();
}

class WholeRecordConflict : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
    }
    std::unique_ptr<SecondSession> other()
    {
        auto session = std::make_unique<SecondSession>(f.port(), ClientFixture::accountName(), TestServer::kZhangId,
                                                       QStringLiteral("secret"));
        EXPECT_TRUE(session->ok());
        return session;
    }
    QVariantMap stored(const QString &table, const QString &keyField, int key)
    {
        return m_reader->StoredRow(table, {{keyField, key}});
    }
    void readerOn() { m_reader = other(); }

    ClientFixture f;
    std::unique_ptr<SecondSession> m_reader;
};

// ---------------------------------------------------------------- office log with problems

TEST_F(WholeRecordConflict, OfficeLogWithProblems)
{
    readerOn();
    int n = 0;
    for (const Choice &choice : kChoices) {
        SCOPED_TRACE(choice.name);
        const int logId = 7100 + n, problemId = 7200 + n;
        ++n;
        f.execOnAccount({QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CREATETIME, PROCSTATE, ISREMINDER, SUBJECT, "
                                        "STARTTIME, ENDTIME) VALUES (%1, 1, '2026-01-05 09:00:00', 1, 0, '原主题', "
                                        "'2026-01-05 09:00:00', '2026-01-05 10:00:00')").arg(logId),
                         QStringLiteral("INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM, DONE) VALUES (%1, %2, '网络不稳定', "
                                        "'原方案')").arg(problemId).arg(logId)});
        auto card = openCard<zelkor::client::TFrmOfficeLogInfo>(logId);
        ASSERT_EQ(card->dtOffProblem->rowCount(), 1);

        auto theirs = other();
        ASSERT_TRUE(theirs->Read(QStringLiteral("OFFICELOGINFO"), {{QStringLiteral("ID"), logId}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("ID"), logId}}));
        theirs->Set(QStringLiteral("SUBJECT"), QStringLiteral("他的主题"));
        theirs->Save();
        ASSERT_TRUE(theirs->Read(QStringLiteral("OFFICEPROBLEM"), {{QStringLiteral("ID"), problemId}}));
        theirs->Set(QStringLiteral("DONE"), QStringLiteral("他的方案"));
        theirs->Save();

        typeOver(card->EdtSUBJECT, QStringLiteral("我的主题"));
        typeOver(card->EdtDONE, QStringLiteral("我的方案"));
        const QString detail = QStringLiteral("OFFICEPROBLEM_%1_DONE").arg(problemId);
        QStringList storedOf, yoursOf;
        (choice.masterStored ? storedOf : yoursOf) << QStringLiteral("SUBJECT");
        (choice.detailStored ? storedOf : yoursOf) << detail;
        ModalBoxAnswerer boxes;
        const DialogAnswer answer =
            answerConflicts([&] { card->tbSave->trigger(); }, storedOf, yoursOf, choice.cancel);

        EXPECT_EQ(answer.windows, 1) << "one dialog for the log and its problems";
        EXPECT_EQ(answer.missing, QStringList());
        EXPECT_TRUE(answer.captions.contains(QStringLiteral("日志主题"))) << answer.captions.join('|').toStdString();
        EXPECT_TRUE(answer.captions.contains(QStringLiteral("疑难问题「网络不稳定」的解决方案")))
            << answer.captions.join('|').toStdString();
        EXPECT_EQ(boxes.texts(), QStringList());
        const QVariantMap log = stored(QStringLiteral("OFFICELOGINFO"), QStringLiteral("ID"), logId);
        const QVariantMap problem = stored(QStringLiteral("OFFICEPROBLEM"), QStringLiteral("ID"), problemId);
        if (choice.cancel) {
            EXPECT_EQ(log.value(QStringLiteral("SUBJECT")).toString(), QStringLiteral("他的主题"));
            EXPECT_EQ(problem.value(QStringLiteral("DONE")).toString(), QStringLiteral("他的方案"));
            EXPECT_EQ(card->EdtSUBJECT->text(), QStringLiteral("我的主题")) << "取消 keeps the typing";
            EXPECT_EQ(card->EdtDONE->toPlainText(), QStringLiteral("我的方案")) << "取消 keeps the typing";
            EXPECT_TRUE(card->HasUnsavedData());
            continue;
        }
        const QString subject = choice.masterStored ? QStringLiteral("他的主题") : QStringLiteral("我的主题");
        const QString done = choice.detailStored ? QStringLiteral("他的方案") : QStringLiteral("我的方案");
        EXPECT_EQ(log.value(QStringLiteral("SUBJECT")).toString(), subject);
        EXPECT_EQ(problem.value(QStringLiteral("DONE")).toString(), done);
        EXPECT_EQ(problem.value(QStringLiteral("PROBLEM")).toString(), QStringLiteral("网络不稳定"));
        EXPECT_EQ(card->EdtSUBJECT->text(), subject) << "the card shows what is stored";
        EXPECT_EQ(card->EdtDONE->toPlainText(), done) << "the card shows what is stored";
        EXPECT_FALSE(card->HasUnsavedData());
    }
}

} // namespace wholerecordconflict_test
