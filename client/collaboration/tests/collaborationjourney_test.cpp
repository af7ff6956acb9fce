// A day with documents and bugs on one client over the real server: the
// administrator attaches a file to a document and downloads it back, files a
// bug with a screenshot and hands it to 张三; 张三 logs in, opens the bug from
// his to-do as the to-do panel does, and confirms its step.
#include "client/collaboration/doctransfer.h"
#include "client/collaboration/documentwindows.h"
#include "client/collaboration/tfrm_buginfo.h"
#include "client/collaboration/tfrm_buglist.h"
#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/collaboration/tfrmdocmgrlist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"
#include "platform/widgets/richtexteditor.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

namespace collaborationjourney_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// Drives the document and bug windows end to end within one test, against one account. A file
// travels from a local folder through the document card and back through the list, and its bytes
// are compared. A bug is then saved, handed over through the operator picker, found again as a
// to-do by the second operator and confirmed from the bug list. The ids taken from the saved cards
// link the steps, so each block depends on the one before it. This helper reads the tables
// directly, so the checks don't rely on what a window shows.
QVariant firstValue(const QString &sql, const QString &field)
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(OpenTableBySQL(sql, &table)) << sql.toStdString();
    // No row gives an invalid QVariant, which converts to 0 or an empty string, so a comparison
    // with a real value fails instead of crashing.
    return table.isEmpty() ? QVariant() : table.value(field);
}

TEST(CollaborationJourney, AFileGoesUpAndDownAndABugReachesItsAssigneeWhoConfirmsIt)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // Removes the folder and its files when the test ends, so it has to outlive the uploads and
    // downloads below.
    QTemporaryDir local;
    ASSERT_TRUE(f.LogIn());
    RegisterDocumentWindows();

    // The administrator keeps a contract with its file.
    const QString contract = QDir(local.path()).filePath(QStringLiteral("合同.txt"));
    {
        // The inner scope closes the file, which flushes its bytes to disk before the upload reads
        // them.
        QFile file(contract);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("甲方乙方");
    }
    // Declared outside the block because the card that supplies it is destroyed at the block's
    // end.
    int docId = 0;
    {
        TFrmDocMgrInfo card;
        card.Mode = TZKRDataInfo::ModeAdd;
        card.InitForm();
        card.show();
        card.dtDocMgrInfo->setValue(QStringLiteral("DOCTYPE"), QStringLiteral("01"));
        card.dtDocMgrInfo->setValue(QStringLiteral("DOCSUBJECT"), QStringLiteral("年度合同"));
        // Adds the detail row first; DOCKIND and the file chosen below belong to that row.
        card.BtnAddDetailClick();
        card.dtDocDetailInfo->setValue(QStringLiteral("DOCKIND"), QStringLiteral("合同"));
        // Stands in for the file dialog, so the upload runs without anyone choosing a file.
        card.ChooseLocalFile = [contract] { return contract; };
        card.cxGridDBTableView2DOCNAMEPropertiesButtonClick();
        // The transfer runs on after the click returns. The card is saved only once it has ended,
        // and the test stops after 30 seconds otherwise.
        ASSERT_TRUE(ClientFixture::waitFor([] { return !collaboration::DocTransfer::Running(); }, 30000));
        ASSERT_TRUE(card.CheckInput());
        ASSERT_TRUE(card.SaveData(false));
        docId = card.RecordID;
    }
    // … and fetches it back from the list into another folder.
    const QString down = QDir(local.path()).filePath(QStringLiteral("下载"));
    // A separate folder, so the file read back below can't be the original, which has the same
    // name.
    QDir().mkpath(down);
    {
        TFrmDocMgrList list;
        list.show();
        // Makes the new document the current row before the download is started from the list.
        ASSERT_TRUE(DM->dtDocMgrList->locate({QStringLiteral("ID")}, {docId}));
        list.ChooseFolder = [down] { return down; };
        list.cxLoadPicClick();
        ASSERT_TRUE(ClientFixture::waitFor([] { return !collaboration::DocTransfer::Running(); }, 30000));
    }
    QFile back(QDir(down).filePath(QStringLiteral("合同.txt")));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("甲方乙方"));

    // A bug with a screenshot, handed to 张三.
    const QString screenshot = QDir(local.path()).filePath(QStringLiteral("screen.png"));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(screenshot));
    int bugId = 0;
    {
        TFrm_Buginfo card;
        card.Mode = TZKRDataInfo::ModeAdd;
        card.InitForm();
        card.show();
        card.dtBugInfo->setValue(QStringLiteral("BUGTYPENAME"), QStringLiteral("BUG"));
        card.dtBugInfo->setValue(QStringLiteral("BUGSUBJECT"), QStringLiteral("保存按钮无反应"));
        ASSERT_TRUE(card.rve->InsertPictureFile(screenshot));
        ASSERT_TRUE(card.CheckInput());
        ASSERT_TRUE(card.SaveData(false));
        bugId = card.RecordID;
        // The driver has to exist before the click below, since the picker is modal and the click
        // does not return until it closes. The bug is already saved, so it has an id to hand over.
        ModalDriver<TFrmFindOperator> picker([](TFrmFindOperator *p) {
            p->MarkOperator(2, true);
            p->btnSelectClick();
        });
        card.btn_edtBusiuser_id->click();
    }
    ASSERT_GT(bugId, 0);

    // 张三 finds the to-do and opens the bug from it, as the to-do panel does.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9004')"));
    // Switches the same client to operator 2; everything from here on runs as 张三.
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    // The to-do keeps the record's id as text in EXTEXT1 and its kind in EXTEXT2, hence the
    // comparison with a string below.
    const QVariant onToDo = firstValue(QStringLiteral("SELECT EXTEXT1 FROM OFFICELOGINFO WHERE USERID = 2 AND EXTEXT2 = 'bug' "
                                                      "AND PROCSTATE = 0"),
                                       QStringLiteral("EXTEXT1"));
    ASSERT_EQ(onToDo.toString(), QString::number(bugId));
    // Set by the handler while the modal card is open and checked after it has closed.
    bool sawScreenshot = false;
    ModalDriver<TFrm_Buginfo> opened([&](TFrm_Buginfo *card) {
        sawScreenshot = card->rve->rve->toHtml().contains(QStringLiteral("<img"));
        card->tbCloseClick();
    });
    WindowRequest request;
    request.recordId = onToDo.toInt();
    request.mode = TZKRDataInfo::ModeModify;
    FormRegistry::RunModal(QStringLiteral("TFrm_Buginfo"), nullptr, request);
    // Without this count, a card that never opened would show up only as a missing screenshot.
    EXPECT_EQ(opened.windows, 1);
    EXPECT_TRUE(sawScreenshot);

    // … and confirms it as its modifier.
    TFrm_BugList list;
    list.show();
    ASSERT_TRUE(list.dtBugList->locate({QStringLiteral("BUGID")}, {bugId}));
    ModalDriver<TFrmAddText> prompt([](TFrmAddText *p) {
        p->EdtValue->setPlainText(QStringLiteral("已修复"));
        p->btnOK->click();
    });
    RunAction([&] { list.dxBBImpClick(); });
    // Confirming moves the bug to STATE 1, and the prompt's text becomes the note of its flow
    // entry.
    EXPECT_EQ(firstValue(QStringLiteral("SELECT STATE FROM BUGINFO WHERE BUGID = %1").arg(bugId), QStringLiteral("STATE")).toInt(), 1);
    EXPECT_EQ(firstValue(QStringLiteral("SELECT NOTE FROM BUGFLOW WHERE BUGID = %1").arg(bugId), QStringLiteral("NOTE")).toString(),
              QStringLiteral("已修复"));
}

} // namespace collaborationjourney_test
