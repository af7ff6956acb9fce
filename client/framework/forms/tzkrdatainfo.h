#pragma once
// TZKRDataInfo: the base of the cards, the modal windows that edit one record
// at a time, and the card pattern every card follows:
// - the opener sets the record id, the mode (1 add, 2 modify, 3 browse), the
//   list table the card walks and the key of the list row current when
//   adding began, then calls Initialize() and runs the card modally;
// - Initialize applies the edit layout (form number + "F"), fills the pick
//   lists, binds the editors whose DataField names a field of the main table,
//   and loads the record (a new row with the module's defaults in mode 1, a
//   copy of the saved record for copy-and-add);
// - saving checks the required fields and the module's own checks, fills the
//   creator of a new record, posts every table of the card and applies the
//   updates; the first save of a new record turns the card to mode 2 with the
//   key the server gave. A failed save keeps the input and says so;
// - walking (上一条/下一条) and closing ask before unsaved data is lost.
//
// A subclass names its main table (and any detail tables), how a record is
// read by id, its defaults, its noun ("客户") for the questions, and its own
// checks; everything else is the base's.

#include "client/framework/data/savecontext.h"
#include "common/tzkrform.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QAbstractButton;
class QAction;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataBinder;
class RichTextEditor;
}

namespace zelkor::client {

struct WindowRequest;

class TZKRDataInfo : public TZKRForm
{
    Q_OBJECT
public:
    enum Mode { ModeAdd = 1, ModeModify = 2, ModeBrowse = 3 };

    explicit TZKRDataInfo(QWidget *parent = nullptr);
    // A card named as its edit layout and the registry know it: the object
    // name ("FrmAnnounceInfo"), the form number and the title.
    TZKRDataInfo(QWidget *parent, const char *name, int form, const QString &title);
    ~TZKRDataInfo() override;

    QToolBar *dxBarManager1Bar1 = nullptr;
    QAction *tbAdd = nullptr;        // " 新增(N)"
    QAction *tbAddCopy = nullptr;    // 复制并新增
    QAction *tbSave = nullptr;       // " 保存(S)"
    QAction *tbSaveAdd = nullptr;    // 保存并新增
    QAction *tbSaveClose = nullptr;  // 保存并关闭
    QAction *tbLast = nullptr;       // 上一条
    QAction *tbNext = nullptr;       // 下一条
    QAction *tbConfig = nullptr;     // 界面布局
    QAction *tbClose = nullptr;      // " 关闭(Q)"
    QAction *tbBtn1 = nullptr, *tbBtn2 = nullptr;  // 扩展1, 扩展2, hidden
    QTabWidget *cxPageCtl = nullptr;
    QWidget *cxNormal = nullptr;     // 常规

    // The card's state, set by the opener.
    int RecordID = 0;
    int Mode = ModeAdd;
    // The opener's list, which the card walks (may be null). A card without
    // one was opened for one record: 上一条 and 下一条 are off while it has none.
    class WalkedList
    {
    public:
        explicit WalkedList(TZKRDataInfo *card) : m_card(card) {}
        WalkedList(const WalkedList &) = delete;
        WalkedList &operator=(const WalkedList &) = delete;
        WalkedList &operator=(data::MemTable *table);
        operator data::MemTable *() const { return m_table; }
        data::MemTable *operator->() const { return m_table; }

    private:
        TZKRDataInfo *m_card;
        data::MemTable *m_table = nullptr;
    };
    WalkedList ListTable{this};
    QVariant ListKey;                     // the key of the list row current when adding began
    // Filled by the edit layout: the required editors and, index for index, their labels.
    QList<QWidget *> RequiredEdits;
    QStringList RequiredLabels;

    // Step 1 for an opener through the registry: the record id, the mode (1 to
    // 3; anything else opens the record in otherMode) and the list the card walks.
    void TakeRequest(const WindowRequest &request, int otherMode = ModeModify);
    // Step 2: layout, pick lists, binding, the record.
    void Initialize();
    // Step 3: the record by the card's id and mode (a copy when copying).
    void LoadRecord();
    // Step 5: the required fields, then the module's checks. False stops the button.
    virtual bool CheckInput();
    // Step 6: true when saved; "保存成功" slides in when announce is set.
    virtual bool SaveData(bool announce);
    // Step 8: a table of the card is being edited (the main table also when
    // a new row is being inserted and something of it differs from what its
    // defaults made: a new card nobody typed in holds nothing), or holds
    // changes not applied, or a date editor shows a text that is no date.
    bool HasUnsavedData() const;
    // The binder of the card's editors (after Initialize).
    widgets::DataBinder *Binder() const { return m_binder; }

    // Picker edits (step 4). A picker asks the user (its dialog) and answers
    // what was chosen: the fields of the main table it fills and, for an edit
    // bound to no field, the text the edit shows. The card fills them into
    // the record (new or saved alike) and the editors show them at once.
    struct Picked {
        QList<std::pair<QString, QVariant>> fields;
        QString text;
    };
    using Picker = std::function<std::optional<Picked>()>;
    // The keys that open a picker: with Typing a typed character opens it and
    // is dropped (the edit takes only picked values; Backspace, Tab and Enter
    // do what they always do); with Enter the edit is typed into (the text the
    // picker starts its search with) and Enter opens the picker.
    enum class PickerKeys { Typing, Enter };
    // The button (by default "Btn_" + the edit's name) and a double click open
    // the picker too; none of them does while browsing.
    void AttachPicker(QLineEdit *edit, Picker picker, PickerKeys keys = PickerKeys::Typing,
                      QAbstractButton *button = nullptr);
    // Runs the edit's picker as its button does, and fills what it answers.
    void OpenPicker(QLineEdit *edit);
    // The edits that have a picker, each with the button that opens it (null: none).
    QList<std::pair<QLineEdit *, QAbstractButton *>> PickerEdits() const;

    // The handlers of the tool bar.
    virtual void tbAddClick();
    virtual void tbAddCopyClick();
    virtual void tbSaveClick();
    virtual void tbSaveAddClick();
    virtual void tbSaveCloseClick();
    virtual void tbLastClick();
    virtual void tbNextClick();
    virtual void tbConfigClick();
    virtual void tbCloseClick();

    // UnsavedRecord() + "还未保存，是否继续？" and "…继续关闭当前窗口吗？".
    // A card that words its questions otherwise gives its own.
    virtual QString ContinueQuestion() const;
    virtual QString CloseQuestion() const;

protected:
    // The table the card edits.
    virtual data::MemTable *MainTable() const = 0;
    // Every table of the card, the main table first.
    virtual QList<data::MemTable *> CardTables() const;
    // What the card's saves carry for a refusal: the card itself, its main
    // table as one whose records may be saved as new where the card adds
    // records; a card that declares captions of its own adds them.
    virtual SaveContext SavingContext() const;
    // Declared as the card binds its editors: an editor that shows fields it
    // is not bound to (a code shown by name, a time written from an editor of
    // the card's own) names them in a conflict or a refusal by its caption;
    // fields the card's saves stamp themselves are never asked about.
    void ShowsFields(QWidget *editor, const QStringList &fields) { m_saveCaptions.showsIn(editor, fields); }
    void StampsFields(const QStringList &fields) { m_stampedFields += fields; }
    // The key field of the main table and of the list's rows.
    virtual QString KeyField() const;
    // What the questions call the record ("客户", "人员"): "当前" + noun + "信息还未保存…".
    virtual QString Noun() const { return QString(); }
    // What the questions call the unsaved record: "当前" + noun + "信息" unless
    // the card names it otherwise ("当前记录", "当前系统公告").
    virtual QString UnsavedRecord() const;
    // Reads the record of the id into the main table (and its details).
    virtual void OpenRecord(int id) = 0;
    // The usual main table: the remote table read by its id parameter idParam,
    // which starts at 0 (no row) until a record is read.
    data::MemTable *MainRemoteTable(const char *name, const QString &remote, const QString &idParam);
    // The usual OpenRecord: the main table read again with its parameter param
    // set to id, then the detail tables; a failure is logged under purpose
    // ("读取系统公告") and leaves the card with an empty (or a new) row. False on failure.
    bool ReadRecord(const QString &param, int id, const QString &purpose, const QList<data::MemTable *> &details = {});
    // The defaults of a new row (the row is appended and in insert state).
    virtual void SetDefaults() {}
    // The creator a new row names: the operator's id and name, the department's
    // id and name and the server's time as text, each into the field named
    // (an empty name: that one is not kept). For SetDefaults.
    struct CreatorFields {
        QString id, name, deptId, deptName, time;
    };
    void StampCreator(const CreatorFields &fields);
    // The fields naming the record's creator, given once (the constructor):
    // a new row is stamped with them (StampCreator() in SetDefaults), and so
    // is a record saved as new after another user deleted it, since it is a
    // new record: its creator is the operator who saved it, at the server's
    // time now. The main table's NewRecordPreparer does it; a card that sets
    // its own preparer calls StampSavedAsNew first.
    void SetCreatorFields(const CreatorFields &fields) { m_creator = fields; }
    void StampCreator() { StampCreator(m_creator); }
    void StampSavedAsNew(QVariantList &values) const;
    // The combo items and other pick lists, before the record loads.
    virtual void FillPickLists() {}
    // After the record is loaded (and a new row given its defaults), before the editors show it.
    virtual void AfterLoadRecord() {}
    // The module's own checks after the required fields; a refusal warns, focuses its edit and answers false.
    virtual bool CheckModule() { return true; }
    // In mode 1, the fields that get the creator's operator id and the creation time (empty: none).
    virtual QString CreatorField() const { return QString(); }
    virtual QString CreateTimeField() const { return QString(); }
    // Before anything of a save is touched: a check of the card's own rows that
    // tells the user and answers false stops the save with the input kept.
    virtual bool BeforePost() { return true; }
    // Before the tables are posted: copy display fields from picker edits and the like.
    virtual void BeforeSave() {}
    // The text of a failed save.
    virtual QString SaveFailedText() const;
    // The text of a save that failed with that error (the server's refusal
    // where the card knows it); SaveFailedText() by default.
    virtual QString SaveFailedText(const std::exception &error) const;
    // The key of the card's edit layout: the form number + "F".
    virtual QString LayoutKey() const;
    // After a record was loaded (and a new row given its defaults) and the
    // binder shows it: editors the binder does not fill show it too.
    virtual void RecordLoaded() {}
    // After a save succeeded (the mode and record id are already updated);
    // also after a save whose answer was lost was settled.
    virtual void RecordSaved() {}
    // A new record whose save was settled after a login (its answer had been
    // lost) is taken as saved: the card leaves "new". Nothing otherwise.
    void TakeSettledSave();
    // Fills a pick into the record and shows it: the fields, the text of an
    // unbound edit, and the focus back on the edit (edit may be null for a
    // picker that is no edit's, such as a tool-bar button's).
    void FillPicked(const Picked &picked, QLineEdit *edit = nullptr);
    // The pick of a category from the tree of kind ("知识类别", "部门信息"): the
    // codes chosen go into codeField (as a number with numericCode, a
    // department's id) and the names into nameField; nothing when none was chosen.
    static std::optional<Picked> PickFromTree(const QString &kind, const QString &codeField, const QString &nameField,
                                              bool numericCode = false);

    // Writes what is typed into an open cell of the card's grids into its
    // table: the checks, saving, walking and closing see it as they see a typed field.
    void CommitCellEdits();
    // Tool-bar actions this card never offers (复制并新增, 保存并新增): hidden
    // now and kept hidden whenever a mode shows the others.
    void NotOffered(std::initializer_list<QAction *> actions);
    // Puts the main table's current row into edit when it has one that is not
    // being edited already: a change made outside the bound editors counts as unsaved.
    void EditMainRow();

    // The page 常规 laid out as a column (margins 4), its tab captioned caption
    // unless empty, and the panel "pnlTop" of that minimum height on top for
    // the fields; the card adds what goes below to NormalLayout().
    QWidget *FieldPanel(const QString &caption, int minimumHeight);
    QVBoxLayout *NormalLayout();

    // Rich-text documents kept in a blob field of the main table. The base
    // shows the field as each record loads (read-only while browsing unless
    // writableWhenBrowsing), counts typing in it as an unsaved change, writes it
    // back before a save posts, and marks it stored after the save.
    struct Document {
        QString field;
        // What an unreadable stored document is logged under and with; with no
        // purpose the editor starts empty instead.
        QString unreadablePurpose;
        QString unreadableText = QStringLiteral("内容无法识别，已保留原内容");
        bool writableWhenBrowsing = false;
        // What the user calls the document where a box names it (a save
        // another user got in the way of); empty: its label, else its page's
        // title, else "正文内容".
        QString caption;
    };
    // A rich-text editor as a card places one on a page: its tool bar no part
    // of the edit layout, its warnings shown in a box.
    widgets::RichTextEditor *NewDocumentEditor(QWidget *parent, const char *name);
    void KeepDocument(widgets::RichTextEditor *editor, const Document &document);
    // What a save does with the documents, for a card that also saves its rows
    // on a path of its own: written into the main table before posting, marked
    // stored after the save.
    void StoreDocuments();
    void MarkDocumentsStored();

    void reject() override;
    // A card narrower than its tool bar widens to show every button at once
    // (the base then fits it to the screen).
    void showEvent(QShowEvent *event) override;

private:
    static QVariantList insertedRow(const data::MemTable *table);
    // What a stored save leaves: the record id, the mode, the documents
    // stored (takeStoredRecord), then the card's own RecordSaved.
    void finishSave();
    void takeStoredRecord();
    // Before the record is left (closed, walked from, replaced by a new one):
    // typing asks the question (No: false); what is pending is dropped, an
    // untouched new row too.
    bool mayLeaveRecord(const QString &question);

    CreatorFields m_creator;
    QVariantList m_newRowAsMade;  // the new row after its defaults, until something is typed
    void buildUi();
    QAction *toolAction(const char *name, const QString &caption, const QKeySequence &key = {});
    void startNewRecord(bool copy);
    void walk(bool forward);
    void cancelPending();
    void setBrowseOnly(bool browse);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void loadDocuments();

    widgets::DataBinder *m_binder = nullptr;
    QList<std::pair<widgets::RichTextEditor *, Document>> m_documents;
    QList<QAction *> m_notOffered;
    bool m_savesAsNew = false;  // a record another user deleted may be saved as new
    SaveCaptions m_saveCaptions;
    QStringList m_stampedFields;
    bool m_loadingDocuments = false;
    bool m_copying = false;
    bool m_widenedForToolBar = false;
    QVariant m_copyKey;
    struct PickerEdit {
        QLineEdit *edit = nullptr;
        Picker picker;
        PickerKeys keys = PickerKeys::Typing;
        QAbstractButton *button = nullptr;
    };
    const PickerEdit *pickerOf(const QObject *edit) const;
    QList<PickerEdit> m_pickers;
};

// The modal opening of a card through the registry: the request taken (a
// request without a mode opens the record in OtherMode), the card's InitForm,
// then the card run; answers what the card's exec answers.
template <typename Card, int OtherMode = TZKRDataInfo::ModeModify>
int RunCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<Card>(owner);
    card->TakeRequest(request, OtherMode);
    card->InitForm();
    return card->exec();
}

// RunCard with a step of the card's own between InitForm and exec: prepare
// takes the card and answers false (after telling the user) to run no card,
// which answers 0.
template <typename Card, typename Prepare>
int RunPreparedCard(QWidget *owner, const WindowRequest &request, Prepare prepare)
{
    auto card = std::make_unique<Card>(owner);
    card->TakeRequest(request);
    card->InitForm();
    if (!prepare(*card))
        return 0;
    return card->exec();
}

} // namespace zelkor::client
