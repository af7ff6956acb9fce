#pragma once
// TFrmUserInfo: the employee card ("人员信息"). One USERINFO row of type 1
// on six pages, with four lists held on the same card (contact persons,
// foreign languages, education, work history) that are details of the
// employee and travel with it in one delta. Duplicate names and numbers are
// checked against the employees stored at each save; the region fields
// cascade country → province → city → county over REGIONDATA.

#include "client/admin/editgrid.h"
#include "client/framework/forms/tzkrdatainfo.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zelkor::client {

class TFrmUserInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmUserInfo(QWidget *parent = nullptr);
    ~TFrmUserInfo() override;

    // Called by the opener after record id, mode and ListTable are set.
    void PrepareForm();

    void LoadDictItems();
    // level: 0 the record was loaded, 1 the country, 2 the province, 3 the city changed.
    void LoadRegionItems(int level);
    // True when the record may be saved (required fields filled, no duplicate name or number).
    bool CheckDuplicates();
    bool SaveUser(bool announce);

    // Sub-grid buttons.
    void AddRow(data::MemTable *table);
    void DeleteRow(data::MemTable *table, const QString &question);
    void GridConfigClick(const QString &suffix, EditGrid *grid);
    void EdtUSERNAMEExit();

    data::MemTable *dtUserInfo = nullptr;
    data::MemTable *dtUserLinkMan = nullptr;
    data::MemTable *dtForeignLang = nullptr;
    data::MemTable *dtEducationInfo = nullptr;
    data::MemTable *dtWorkInfo = nullptr;
    data::MemTable *dtCountry = nullptr;
    data::MemTable *dtProvince = nullptr;
    data::MemTable *dtCITY = nullptr;
    data::MemTable *dtCOUNTIES = nullptr;
    data::MemTable *dtUser = nullptr;

    QLineEdit *EdtUSERNAME = nullptr;
    QLineEdit *EdtUSERNO = nullptr;
    QComboBox *EdtUSERSTATE = nullptr;
    QLineEdit *EdtUSERDEPT = nullptr;
    QPushButton *Btn_EdtUSERDEPT = nullptr;
    QComboBox *EdtUSERDUTY = nullptr;
    QComboBox *EdtUSERPOST = nullptr;
    QComboBox *EdtUSERDEGREE = nullptr;
    QComboBox *EdtPOLITICSSTATUS = nullptr;
    QComboBox *EdtUSERNATION = nullptr;
    QComboBox *EdtMARRIAGESTATUS = nullptr;
    QComboBox *EdtHEALTHCONDITION = nullptr;
    QComboBox *EdtCOUNTRY = nullptr;
    QComboBox *EdtPROVINCE = nullptr;
    QComboBox *EdtCITY = nullptr;
    QComboBox *EdtCOUNTIES = nullptr;
    QLabel *EdtUSERPHOTO = nullptr;
    QPushButton *btnLoadPhoto = nullptr;
    QPushButton *btnClearPhoto = nullptr;

    EditGrid *gridLinkMan = nullptr;
    EditGrid *gridForeignLang = nullptr;
    EditGrid *gridEducation = nullptr;
    EditGrid *gridWork = nullptr;
    QPushButton *btnAddLink = nullptr, *btnDelLink = nullptr, *btnCfgLink = nullptr;
    QPushButton *BtnAddFL = nullptr, *BtnDelFL = nullptr, *BtnCfgFL = nullptr;
    QPushButton *BtnAddEdu = nullptr, *BtnDelEdu = nullptr, *BtnCfgEdu = nullptr;
    QPushButton *BtnAddWork = nullptr, *BtnDelWork = nullptr, *BtnCfgWork = nullptr;

    // The period of an education or work row: "yyyy-mm至yyyy-mm" (blanks for digits not typed).
    static bool IsValidPeriod(const QString &text);
    // Shows a JPEG as the photo of the current row (stored into USERPHOTO).
    bool TakePhoto(const QByteArray &jpeg);

    QString ShownValue(const QString &field, const QVariant &value) const override;

protected:
    data::MemTable *MainTable() const override { return dtUserInfo; }
    QList<data::MemTable *> CardTables() const override;
    QString KeyField() const override { return QStringLiteral("USERID"); }
    QString Noun() const override { return QStringLiteral("人员"); }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void AfterLoadRecord() override;
    void FillPickLists() override;
    bool CheckModule() override;
    QString CreatorField() const override { return QStringLiteral("CREATEUSERID"); }
    QString CreateTimeField() const override { return QStringLiteral("CREATEDATE"); }
    bool BeforePost() override;
    void BeforeSave() override;
    // After a save the department shows as stored.
    void RecordSaved() override { showDepartment(); }
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    QWidget *buildGeneralPage();
    QWidget *buildBasicPage();
    // One list of the card: its grid over the table, rows posted through
    // the card's detail rule, and "添加", "删除", "列配置" below it.
    struct DetailGridDesign {
        QString caption;  // a label above the grid, when not empty
        data::MemTable *table;
        const char *gridName;
        QList<EditGridModel::Column> columns;
        std::array<const char *, 3> buttonNames;
        QString deleteQuestion;
        QString configSuffix;  // of the grid's stored column layout
    };
    struct DetailGrid {
        EditGrid *grid = nullptr;
        QPushButton *add = nullptr;
        QPushButton *del = nullptr;
        QPushButton *cfg = nullptr;
    };
    DetailGrid buildDetailGrid(QVBoxLayout *layout, const DetailGridDesign &design);
    QWidget *buildEducationPage();
    QWidget *buildWorkPage();
    QWidget *buildRelationsPage();
    QWidget *buildExtraPage();
    void setupTables();
    void showDepartment();
    QString departmentName(const QVariant &id) const;
    void showPhoto();
    void openRegionList(data::MemTable *table, QComboBox *combo, const QString &where);
    bool postDetail(data::MemTable *table);
    bool checkDuplicate(const QString &field, const QString &value, const QString &what, QWidget *editor);
    bool isAdminRecord() const;
    // Puts the employee's row into edit unless it is being edited or inserted.
    void editRow();
    std::optional<Picked> pickDepartment();
    bool hasRow() const;

    bool m_regionsQuiet = false;
    QString m_nameFollowed;  // the name the number last followed (or the name as loaded)
};

} // namespace zelkor::client
