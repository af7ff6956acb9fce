#pragma once
// TFrmClientList: the customer management window "客户信息管理[客户一栏]"
// (form 2001). It lists, in the data module's cached table dtClientInfo, the
// customers the operator may see, narrowed by the classification tree, a
// search column and a creation-date range; below the grid five tabs show the
// current customer's contacts, contact records, visibility grants, pool-delay
// applications and hand-over history. Commands hand customers over to an
// employee or a pool, merge two customers and delete them through the
// server's commands, each with its question and the 2000-character limit of
// the id list; after a command that succeeded the list queries again.

#include "client/customers/tclientdata.h"
#include "client/framework/data/tuserdata.h"
#include "client/framework/forms/tzkrdatalist.h"

#include <QDate>
#include <QVariant>

#include <functional>
#include <utility>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelkor::client {

class TFrmClientList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmClientList(QWidget *parent = nullptr);
    ~TFrmClientList() override;

    // The window alive now, or nullptr.
    static TFrmClientList *Instance();
    // The most ids a command takes, joined by ",".
    static constexpr int kMaxIdListLength = 2000;

    QTabWidget *pcLeft = nullptr;     // the page 常规
    QTreeWidget *TV1 = nullptr;
    QComboBox *EdtSearchField = nullptr;
    QLineEdit *EdtSearchValue = nullptr;
    QComboBox *cbxDate = nullptr;
    QDateEdit *cxdt1 = nullptr;
    QDateEdit *cxdt2 = nullptr;
    QTabWidget *PageCtrlDetail = nullptr;
    QAction *pmAdd = nullptr, *pmModify = nullptr, *pmDelete = nullptr, *pmMerge = nullptr, *pmHandOver = nullptr,
            *pmDeptPool = nullptr, *pmCompanyPool = nullptr;

    // The detail tables, re-read with the current customer.
    data::MemTable *dtLinkMan = nullptr;
    data::MemTable *dtClientOfficeLog = nullptr;
    data::MemTable *dtClientVisibleRight = nullptr;
    data::MemTable *dtGOSEAAPPROVALINFO = nullptr;
    data::MemTable *dtClientFollowInfo = nullptr;
    widgets::DataGrid *grdLinkMan = nullptr, *grdOfficeLog = nullptr, *grdVisibleRight = nullptr,
                      *grdGoSea = nullptr, *grdFollow = nullptr;
    QLabel *imgPhoto = nullptr;
    QPushButton *btnLinkAdd = nullptr, *btnLinkModify = nullptr, *btnLinkDelete = nullptr, *btnLoadPhoto = nullptr;
    QPushButton *btnLogAdd = nullptr, *btnLogModify = nullptr, *btnLogDelete = nullptr;
    QPushButton *btnRightAdd = nullptr, *btnRightDelete = nullptr;
    QPushButton *btnApply = nullptr, *btnApplyModify = nullptr, *btnApplyCancel = nullptr;
    QAction *pmViewPhases = nullptr;  // 查看审批过程

    // Rebuilds the where text and reopens the customer table: one read, which
    // is the cached table's refresh as well.
    void QueryClients(const QString &code, const QString &kind);
    // The where text the last query used.
    const QString &LastWhere() const { return m_lastWhere; }
    // Shows only that employee's customers among those loaded.
    Q_INVOKABLE void FilterByUserName(const QString &userName);
    void BuildTrees();
    void RefreshApplications();

    // The ids of the selected rows in the grid's selection order, joined by ",".
    QString SelectedClientIDs() const;
    void DeleteSelectedClients();
    void HandOverSelectedClients();
    // The hand-over after the employee was picked.
    void HandOverSelectedClientsTo(const TUserData &employee);
    void PoolSelectedClients(HandoverKind kind);
    void MergeClient();
    // The merge after the target was picked (an id of -1 ends it silently).
    void MergeClientInto(const TClientData &target);

    void AddVisibleUser();
    void AddVisibleUserOf(const TUserData &employee);
    void RemoveVisibleUser();

    void AddContact();
    void ModifyContact();
    void BrowseContact();
    void DeleteContact();
    void LoadContactPhotoClick();
    // Loads a JPEG of at most 5 MB into the current contact's photo and saves it.
    bool LoadContactPhoto(const QString &fileName);
    void PreviewContactPhoto();

    void AddOfficeLog();
    void ModifyOfficeLog();
    void DeleteOfficeLog();
    void BrowseOfficeLog();

    void ApplyDelay();
    void ModifyDelay();
    void CancelDelay();
    void BrowseDelay();
    void ViewApprovalPhases();

    // 增加, 修改 and 查看详情 open the customer card (the base's).
    void dxBLBDeleteClick() override;
    void dxBLBFindClick() override;
    void dxBBImpClick() override;

protected:
    TZKRDataInfo *CreateCard() override;
    QString KeyField() const override;
    QString CreatorField() const override;
    void AfterCard(const CardPresets &presets) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFilterPanel();
    void buildTreePage();
    void buildDetailTabs();
    data::MemTable *detailTable(const char *logicalName, const char *param);
    // Reads the current customer's detail tabs again.
    void rereadDetails();
    void treeSelectionChanged();
    int selectedCount() const;
    // The ids of the selected customers for a command on them, once the user
    // agreed to question(count, id of the current customer); empty, after
    // noneText or tooManyText was shown, when none is selected, the user
    // declined or their ids are too long a list.
    QString confirmedSelection(const QString &noneText, const std::function<QString(int, const QString &)> &question,
                               const QString &tooManyText) const;
    // The pool owner (and department) the selected customers were seen in; nulls when not all in a pool.
    std::pair<QVariant, QVariant> poolOwnerOfSelection() const;
    bool ownsCurrentClient() const;
    void showPhoto();
    void openOfficeLog(int mode, bool changeCaption);
    QPoint gridBottomLeft() const;
    void afterCommand(bool succeeded);

    QString m_lastWhere;
};

// Whether a joined id list may go to a command (at most 2000 characters).
bool ClientIdListFits(const QString &ids);

} // namespace zelkor::client
