// The merge of a record two users saved: what is merged without asking, what
// the conflict dialog shows, and what each of its choices writes.
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/testing/modaltesting.h"
#include "platform/widgets/richtextcodec.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace saveconflict_test {

using zelkor::client::FieldVersions;
using zelkor::client::MergeFieldVersions;
using zelkor::client::TFrmSaveConflict;
using zelkor::client::ToldFailure;
using zelkor::client::testing::AnswerModal;
using zelkor::data::FieldType;

// A window with a captioned editor per field, as a card lays them out.
struct Window {
    QDialog form;
    Window()
    {
        for (const auto &[field, caption] : {std::pair{"TELEPHONE", "客户电话："}, std::pair{"NOTE", "*备注"}}) {
            auto *edit = new QLineEdit(&form);
            edit->setObjectName(QStringLiteral("edt") + QLatin1String(field));
            edit->setProperty("DataField", QLatin1String(field));
            auto *label = new QLabel(QString::fromUtf8(caption), &form);
            label->setObjectName(QStringLiteral("Lbl_edt") + QLatin1String(field));
        }
    }
};

enum class Choice { None, Yours, Stored, Cancel };

struct Shown {
    QStringList rows;  // "caption|yours|stored|original"
};

// Answers the conflict dialog as a person: reads what it shows, clicks the choice.
void answer(Choice choice, Shown *shown)
{
    AnswerModal<TFrmSaveConflict>([choice, shown](TFrmSaveConflict *dialog) {
        QTableWidget *grid = dialog->gridConflict;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells{grid->item(r, 0)->text()};
            for (int c = 1; c < 4; ++c) {
                QWidget *cell = grid->cellWidget(r, c);
                const auto *box = cell->findChild<QPlainTextEdit *>();
                const auto *radio = cell->findChild<QRadioButton *>();
                const auto *label = cell->findChild<QLabel *>();
                cells << (box ? box->toPlainText() : radio ? radio->text() : label->text());
            }
            shown->rows << cells.join(QLatin1Char('|'));
        }
        if (choice == Choice::Stored) {
            for (QRadioButton *radio : dialog->findChildren<QRadioButton *>()) {
                if (radio->objectName().startsWith(QStringLiteral("stored_")))
                    QTest::mouseClick(radio, Qt::LeftButton);
            }
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(choice == Choice::Cancel ? QStringLiteral("btnCancel")
                                                                                    : QStringLiteral("btnSave")),
                          Qt::LeftButton);
    });
}

TEST(SaveConflict, FieldsOneSideChangedMergeAndFieldsBothChangedAreTheUsersChoice)
{
    const QString read = QStringLiteral("010-1"), mine = QStringLiteral("010-2"), theirs = QStringLiteral("010-3");
    const struct {
        const char *what;
        QVariant yours, stored, original;
        Choice choice;  // None: no dialog may show
        std::optional<QVariant> written;  // nullopt: cancelled
        QString shown;
    } cases[] = {
        {"only I changed it", mine, read, read, Choice::None, mine, {}},
        {"only the other changed it", read, theirs, read, Choice::None, theirs, {}},
        {"both wrote the same", mine, mine, read, Choice::None, mine, {}},
        {"both changed it, mine kept", mine, theirs, read, Choice::Yours, mine, "客户电话|010-2|010-3|010-1"},
        {"both changed it, theirs chosen", mine, theirs, read, Choice::Stored, theirs, "客户电话|010-2|010-3|010-1"},
        {"both changed it, cancelled", mine, theirs, read, Choice::Cancel, std::nullopt, "客户电话|010-2|010-3|010-1"},
        {"emptied by the other", mine, QVariant(), read, Choice::Stored, QVariant(), "客户电话|010-2|（空）|010-1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        Shown shown;
        if (c.choice != Choice::None)
            answer(c.choice, &shown);
        const QList<FieldVersions> fields{{QStringLiteral("TELEPHONE"), c.yours, c.stored, c.original},
                                          {QStringLiteral("NOTE"), QStringLiteral("a"), QStringLiteral("a"),
                                           QStringLiteral("a")}};
        try {
            const QVariantList written = MergeFieldVersions(&window.form, fields);
            ASSERT_TRUE(c.written.has_value()) << "a cancelled merge wrote";
            EXPECT_EQ(written.value(0), *c.written);
            EXPECT_EQ(written.value(1), QVariant(QStringLiteral("a")));
        } catch (const ToldFailure &) {
            EXPECT_FALSE(c.written.has_value()) << "the merge was cancelled where it should write";
        }
        EXPECT_EQ(shown.rows, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }
}

TEST(SaveConflict, LongTextsAndDocumentsShowTheirPlainText)
{
    Window window;
    auto *memo = new QPlainTextEdit(&window.form);
    memo->setObjectName(QStringLiteral("memAnswer"));
    memo->setProperty("DataField", QStringLiteral("ANSWER"));
    (new QLabel(QStringLiteral("答案"), &window.form))->setObjectName(QStringLiteral("Lbl_memAnswer"));
    const auto document = [](const QString &html) {
        return zelkor::widgets::EncodeRichText({html, {}});
    };
    const QString longLine = QString(60, QChar(0x6C49));
    Shown shown;
    answer(Choice::Stored, &shown);
    const QVariantList written = MergeFieldVersions(
        &window.form, {{QStringLiteral("ANSWER"), document(QStringLiteral("<p>第一行</p><p>我加的</p>")),
                        document(QStringLiteral("<p>第一行</p><p>他加的</p>")), document(QStringLiteral("<p>第一行</p>")),
                        FieldType::Blob},
                       {QStringLiteral("NOTE"), longLine + QStringLiteral("甲"), longLine + QStringLiteral("乙"), longLine}});
    EXPECT_EQ(shown.rows, (QStringList{QStringLiteral("答案|第一行\n我加的|第一行\n他加的|第一行"),
                                       QStringLiteral("备注|%1甲|%1乙|%1").arg(longLine)}));
    EXPECT_EQ(written.value(0).toByteArray(), document(QStringLiteral("<p>第一行</p><p>他加的</p>")));
    EXPECT_EQ(written.value(1).toString(), longLine + QStringLiteral("乙"));
}

TEST(SaveConflict, AFieldGoesByTheCaptionItsWindowShowsItUnder)
{
    QDialog window;
    auto *grid = new QGridLayout(&window);
    const auto bound = [&](const char *name, const char *field) {
        auto *edit = new QLineEdit(&window);
        edit->setObjectName(QLatin1String(name));
        edit->setProperty("DataField", QLatin1String(field));
        return edit;
    };
    grid->addWidget(new QLabel(QStringLiteral("部门电话"), &window), 0, 0);
    grid->addWidget(bound("cxPhone", "DEPTPHONE"), 0, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("描    述"), bound("cxNote", "NOTE"));
    grid->addLayout(form, 1, 0, 1, 2);
    (new QLabel(QStringLiteral("*客户名称："), &window))->setObjectName(QStringLiteral("Lbl_cxName"));
    bound("cxName", "CLIENTNAME");
    const struct {
        const char *field;
        const char *caption;
    } cases[] = {
        {"DEPTPHONE", "部门电话"},   // the label before it in its grid row
        {"NOTE", "描述"},            // its form row's label, spaces of the layout dropped
        {"clientname", "客户名称"},  // its named label, marks dropped; any case of the name
        {"ELSEWHERE", ""},           // a field the window shows nowhere
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::FieldCaptionIn(&window, QLatin1String(c.field)), QString::fromUtf8(c.caption)) << c.field;
}

} // namespace saveconflict_test
