#pragma once
// TfrmSysConfig: the administrator's dialog for the account-wide system
// parameters (SYSPARAMINFO, by their Chinese names) and the company's
// enterprise-messaging settings (the one CORPINFO row, ID 1). Nothing is
// written before 保存; saving checks every input first, writes the
// parameters, applies the colours and subject masks to the running client at
// once, saves the company row, and says plainly what could not be saved.

#include "client/admin/adminform.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QToolButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class DropDownCombo;
class SysConfigColorCombo;
class TZKRParams;

class TfrmSysConfig : public AdminForm
{
    Q_OBJECT
public:
    explicit TfrmSysConfig(QWidget *parent = nullptr);
    ~TfrmSysConfig() override;

    // The defaults of the three defaults buttons, as colour values ($00BBGGRR).
    static constexpr quint32 kDefaultFocusColor = 16311512;   // $F8E4D8, a light blue
    static constexpr quint32 kDefaultRowColor = 15793151;     // $F0FBFF
    static constexpr quint32 kDefaultSelectedColor = 8388608; // $800000
    static QStringList DefaultSubjectMasks();
    // The largest QR picture accepted.
    static constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;

    QLabel *lblTitle = nullptr;     // 系统参数设置
    QLabel *lblSubTitle = nullptr;  // 可以设置账套参数和单据配置参数
    QTabWidget *PageControl = nullptr;

    // 基本参数配置
    QRadioButton *rbMenuHide = nullptr;     // 0 可见：无权限菜单不可见
    QRadioButton *rbMenuDisable = nullptr;  // 1 禁用：无权限菜单可见不可用
    QCheckBox *chkClientNoRepeat = nullptr, *chkClientNameRepeat = nullptr, *chkClientAbbrRepeat = nullptr,
              *chkClientNoAuto = nullptr, *chkLinkmanRepeat = nullptr, *chkPrinterDialog = nullptr,
              *chkAutoGoSea = nullptr;
    QSpinBox *seRefresh = nullptr;          // seconds, 1..86400
    QRadioButton *rbGoSeaCompany = nullptr; // 0: straight to the company's pool
    QRadioButton *rbGoSeaDept = nullptr;    // 1: the department's pool first
    QSpinBox *seCompanyDays = nullptr, *seDeptDays = nullptr, *seDeptThenCompanyDays = nullptr;

    // 系统界面设置
    SysConfigColorCombo *cbFocusColor = nullptr, *cbOddColor = nullptr, *cbEvenColor = nullptr,
                        *cbSelColor = nullptr, *cbBackColor = nullptr;
    QToolButton *btn_SelColor = nullptr;    // 恢复默认颜色
    QPushButton *BtnLineColor = nullptr;    // 恢复默认值

    // 工作主题格式化: year, month, week, day plan; year, month, week, day summary.
    QList<QLineEdit *> edSubjectMasks;
    QPushButton *BtnWorkSubject = nullptr;  // 恢复默认值

    // 接口访问设置
    QLineEdit *E_WebIP = nullptr;
    QLineEdit *E_WebPort = nullptr;
    DropDownCombo *E_WebAccountName = nullptr;

    // 其他设置
    QCheckBox *chkLoginTaskAlarm = nullptr, *chkLoginNotice = nullptr;

    // 微信配置
    QLineEdit *E_AgentID = nullptr, *E_CorpID = nullptr, *E_Secret = nullptr;
    QLabel *imgWeixin = nullptr;       // the QR picture
    QLabel *imgPlaceholder = nullptr;  // 双击设置公司标志
    QPushButton *sbSelectLogo = nullptr, *sbDeleteLogo = nullptr;

    QPushButton *btnSave = nullptr;    // 保存(&S)
    QPushButton *BtnClose = nullptr;   // 取消(&E)

    // The company's row (CORPINFO).
    data::MemTable *DtRem = nullptr;

    void FormShow();
    void btnSaveClick();
    void BtnCloseClick();
    void btn_SelColorClick();
    void BtnLineColorClick();
    void BtnWorkSubjectClick();
    void sbSelectLogoClick();
    void sbDeleteLogoClick();
    // Loads the web service's accounts into the combo; false when it could not.
    bool LoadWebAccounts();

protected:
    void FirstShow() override { FormShow(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding;

    void buildUi();
    void buildBasicPage(QWidget *page, QVBoxLayout *layout);
    void buildLookPage(QWidget *page, QVBoxLayout *layout);
    void buildSubjectPage(QWidget *page, QVBoxLayout *layout);
    void buildInterfacePage(QWidget *page, QVBoxLayout *layout);
    void buildOtherPage(QWidget *page, QVBoxLayout *layout);
    QWidget *buildWeixinPage();
    QList<Binding> bindings();

    void loadParameters();
    void loadCompanyRow();
    // Every input that can be refused, before anything is written.
    bool checkInput();
    // Writes every parameter; answers the names of those not written.
    QStringList writeParameters();
    void applyColours();
    void applyMasks();
    // Answers false after telling the user why the row was not saved.
    bool saveCompanyRow();
    // The company's row in edit mode: a new row with ID 1 when there is none.
    void DtRemNewRecord();
    void ensureCompanyRow();
    void showPicture(const QByteArray &jpeg);
    bool loadingEditors() const { return m_loading; }

    std::unique_ptr<TZKRParams> m_params;
    bool m_loading = false;
};

} // namespace zelkor::client
