// The contact-person card.
#include "client/customers/tfrmlinkmaninfo.h"

#include "client/customers/mobilekeys.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/grid/gridhelpers.h"
#include "common/messagebox.h"
#include "common/pinyin.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datetimeeditor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <memory>

namespace zelkor::client {

namespace {

// Counted in QString characters, not bytes: a name of 25 characters gives a nickname of its first
// 20.
constexpr int kNicknameSize = 20;
constexpr int kPinyinSize = 20;
const QString kSaveTheCustomerFirst = QStringLiteral("请先保存客户信息，再添加联系人！");

} // namespace

// The table is borrowed and must outlive the card. It must not be null: Run tests for that, while
// the methods here use it untested.
TFrmLinkManInfo::TFrmLinkManInfo(data::MemTable *table, QWidget *parent) : TZKRDataInfo(parent), m_table(table)
{
    setObjectName(QStringLiteral("TFrmLinkManInfo"));
    setTag(1012);
    setWindowTitle(QStringLiteral("联系人信息"));
    for (QAction *never : {tbAddCopy, tbLast, tbNext})
        never->setVisible(false);
    buildEditors();
    resize(620, 420);
    // Leaving the name editor ends the typing of one name (see nameEdited).
    connect(qobject_cast<QLineEdit *>(Editor(QStringLiteral("USERNAME"))), &QLineEdit::editingFinished, this,
            [this] { m_nicknameFollowsName.reset(); });
}

TFrmLinkManInfo::~TFrmLinkManInfo() = default;

QString TFrmLinkManInfo::LayoutKey() const
{
    return FormNo() + QLatin1Char('L');
}

// Finds an editor by the "Edt" name used in buildEditors and gives null for a field that was not
// placed there. The USERNAME editor has to stay, since showEvent and nameEdited use it without a
// null test.
QWidget *TFrmLinkManInfo::Editor(const QString &field) const
{
    return findChild<QWidget *>(QStringLiteral("Edt") + field);
}

void TFrmLinkManInfo::buildEditors()
{
    QWidget *page = cxNormal;
    cxPageCtl->setTabText(0, QStringLiteral("常规"));
    int index = 0;
    // Here index counts half-row cells: the column is its remainder by 2, the row its half. USERNO
    // has index 2, so it starts row 1 in the left column, at x 80 and y 40.
    const auto place = [page, &index](QWidget *editor, const char *field, const QString &caption, int span = 1,
                                      int height = 1) {
        editor->setParent(page);
        BindEditor(editor, QStringLiteral("Edt") + QLatin1String(field), QLatin1String(field));
        const int col = index % 2;
        const int row = index / 2;
        auto *label = new QLabel(caption, page);
        label->setObjectName(QStringLiteral("Lbl_Edt") + QLatin1String(field));
        label->setGeometry(10 + col * 290, 12 + row * 30, 70, 22);
        editor->setGeometry(80 + col * 290, 10 + row * 30, 200 + (span - 1) * 290, 24 + (height - 1) * 30);
        // A double-width editor uses up both cells of its row, and each extra row of height two
        // more. BUSINESS at index 12 takes four, so INTEREST starts at 16, which is row 8. A wide
        // editor must start at an even index, or it would run off the right column.
        index += span == 2 ? 2 : 1;
        if (height > 1)
            index += 2 * (height - 1);
    };
    place(new QLineEdit, "USERNAME", QStringLiteral("姓    名*"));
    place(new QLineEdit, "USERPYM", QStringLiteral("助 记 码"));
    place(new QLineEdit, "USERNO", QStringLiteral("昵    称*"));
    auto *sex = new QComboBox;
    sex->setEditable(true);
    sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    widgets::DataBinder::setListOnly(sex, true);
    place(sex, "USERSEX", QStringLiteral("性    别"));
    place(new widgets::DateTimeEditor, "BIRTHDATE", QStringLiteral("出生日期"));
    place(new widgets::DateTimeEditor, "BIRTHDAY", QStringLiteral("农历生日"));
    auto *mobile = new QLineEdit;
    AcceptMobileKeysOnly(mobile);
    place(mobile, "CONTACTPHONE", QStringLiteral("手机号码"));
    place(new QLineEdit, "USEREMAIL", QStringLiteral("电子邮箱"));
    place(new QLineEdit, "USERQQ", QStringLiteral("Q Q号码"));
    place(new QLineEdit, "HOMEADDRESS", QStringLiteral("办公地址"));
    // Created without entries; FillPickLists supplies them from the dictionary.
    auto *duty = new QComboBox;
    duty->setEditable(true);
    widgets::DataBinder::setListOnly(duty, true);
    place(duty, "USERDUTY", QStringLiteral("职    务"));
    place(new QLineEdit, "HOMEPHONE", QStringLiteral("办公电话"));
    place(new QPlainTextEdit, "BUSINESS", QStringLiteral("负责业务"), 2, 2);
    place(new QPlainTextEdit, "INTEREST", QStringLiteral("业余爱好"), 2, 2);
}

int TFrmLinkManInfo::Run(QWidget *owner, data::MemTable *table, int mode, int id, QAbstractItemView *grid)
{
    if (!table)
        return QDialog::Rejected;
    auto card = std::make_unique<TFrmLinkManInfo>(table, owner);
    card->Mode = mode;
    card->RecordID = id;
    // Remembered so that the opener's grid gets its own mode back. Without a grid the value is not
    // used.
    const auto selection = grid ? grid->selectionMode() : QAbstractItemView::SingleSelection;
    if (grid)
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
    int result = QDialog::Rejected;
    // OpenContact is inside the block as well, so an exception while preparing or running the card
    // still restores the grid's selection mode before it goes on to the caller.
    try {
        card->OpenContact();
        result = card->exec();
    } catch (...) {
        if (grid)
            grid->setSelectionMode(selection);
        throw;
    }
    if (grid)
        grid->setSelectionMode(selection);
    return result;
}

void TFrmLinkManInfo::OpenContact()
{
    Initialize();
}

// Fills the duty box from the dictionary rows whose DTTYPE is 职务. The filter stays set on the
// shared DM table afterwards, so other code reading that table must not expect all its rows.
void TFrmLinkManInfo::FillPickLists()
{
    data::MemTable *dict = DM->dtDataDictInfo;
    const data::ControlsDisabled off(dict);
    dict->close();
    dict->open();
    dict->setFilter(QStringLiteral(" DTTYPE = ") + data::QuotedStr(QStringLiteral("职务")));
    dict->setFiltered(true);
    FillComboFromTable(qobject_cast<QComboBox *>(Editor(QStringLiteral("USERDUTY"))), dict, QStringLiteral("DTVALUE"));
}

// For a new contact the id is ignored, and a closed table is left alone.
void TFrmLinkManInfo::OpenRecord(int id)
{
    // The contact is the table's current row; a new one is appended after this.
    if (Mode != ModeAdd && m_table->isOpen())
        m_table->locate({QStringLiteral("USERID")}, {id});
}

void TFrmLinkManInfo::SetDefaults()
{
    m_table->setValue(QStringLiteral("USERSTATE"), 0);
    m_table->setValue(QStringLiteral("USERTYPE"), 3);
    m_table->setValue(QStringLiteral("USERDEPT"), 0);
    // A contact table read for one customer (no master row gives the customer) gives it to new contacts.
    const QVariant customer = m_table->param(QStringLiteral("USERPARENT"));
    // A customer already in the row wins; the parameter only fills a gap. With parameter 57 and an
    // empty USERPARENT the contact gets 57. A missing or zero parameter leaves the field empty,
    // and SaveContact then refuses the row.
    if (m_table->value(QStringLiteral("USERPARENT")).isNull() && customer.toInt() > 0)
        m_table->setValue(QStringLiteral("USERPARENT"), customer);
}

void TFrmLinkManInfo::RecordLoaded()
{
    // The decision belongs to the contact it was made on. Carried over, it could let typing in the
    // next contact's name overwrite a nickname that is already there.
    m_nicknameFollowsName.reset();
    // Loading a record shows the base's buttons of its mode again; this card never copies.
    tbAddCopy->setVisible(false);
}

void TFrmLinkManInfo::showEvent(QShowEvent *event)
{
    TZKRDataInfo::showEvent(event);
    Editor(QStringLiteral("USERNAME"))->setFocus(Qt::OtherFocusReason);
    // The property marks the connection as made. Without it every further show would connect
    // again, and one key would run nameEdited several times.
    if (Binder() && !property("nameWatched").toBool()) {
        setProperty("nameWatched", true);
        connect(Binder(), &widgets::DataBinder::fieldEdited, this, Guarded([this](const QString &field) { nameEdited(field); }));
    }
}

void TFrmLinkManInfo::nameEdited(const QString &field)
{
    // The flag keeps the writes to USERNO and USERPYM below from entering this method again.
    // Changes to other fields, and any change while browsing, are ignored.
    if (Mode == ModeBrowse || m_inNameChange || field.compare(QStringLiteral("USERNAME"), Qt::CaseInsensitive) != 0)
        return;
    m_inNameChange = true;
    const QString name = qobject_cast<QLineEdit *>(Editor(QStringLiteral("USERNAME")))->text();
    // A row that is only being browsed is put into edit before it is written; one already being
    // added or edited keeps its state.
    if (m_table->state() == data::MemTable::State::Browse)
        m_table->edit();
    // The nickname follows the first name typed, all of it: every key of the
    // name is a change, so a name typed into an empty nickname is followed
    // until the name editor is left. A later change keeps the nickname; the
    // mnemonic follows every change.
    if (!m_nicknameFollowsName)
        m_nicknameFollowsName = m_table->value(QStringLiteral("USERNO")).toString().isEmpty();
    if (*m_nicknameFollowsName)
        m_table->setValue(QStringLiteral("USERNO"), name.left(kNicknameSize));
    // Written at every change of the name, so a mnemonic entered by hand is replaced as well.
    m_table->setValue(QStringLiteral("USERPYM"), GetPYCode(name, 0, 255).toUpper().left(kPinyinSize));
    m_inNameChange = false;
}

// SaveData leads here, so every save through it passes the customer test. A null USERPARENT reads
// as 0 and is refused with a warning; a table without that column skips the test.
bool TFrmLinkManInfo::SaveContact(bool showDone)
{
    // A contact belongs to a stored customer; one without would be seen nowhere.
    if (m_table->fieldIndex(QStringLiteral("USERPARENT")) >= 0 && m_table->value(QStringLiteral("USERPARENT")).toInt() <= 0) {
        ShowWarning(kSaveTheCustomerFirst);
        return false;
    }
    // The base is named explicitly: a plain SaveData call would reach the override, which calls
    // this method again without end.
    return TZKRDataInfo::SaveData(showDone);
}

} // namespace zelkor::client
