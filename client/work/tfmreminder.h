#pragma once
// Tfmreminder: the dialog "设置提醒" with which the customer card adds or
// edits a reminder about a customer: one OFFICELOGINFO row with ISREMINDER 1,
// its category, event text and schedule: a kind of 定时, 每天, 每周, 每月 or 每年,
// each with its own editors. 保存 stores the row and keeps the dialog open
// (a second 保存 updates the same row); a failed save keeps what was typed.

#include "common/tzkrform.h"

#include <QVariantMap>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataBinder;
class DateTimeEditor;
}

namespace zelkor::client {

class Tfmreminder : public TZKRForm
{
    Q_OBJECT
public:
    explicit Tfmreminder(QWidget *parent = nullptr);

    int RecordID = 0;
    int Mode = 1;  // 1 add, 2 modify, 3 browse
    // CLIENTID, CLIENTNAME, CREATEUSER, CLIENTDEPT, CLIENTSTATE of the customer.
    QVariantMap PresetClient;

    data::MemTable *dtOfficeLogInfo = nullptr;
    QLineEdit *EdtLOGTYPENAME = nullptr;
    QPushButton *Btn_EdtLOGTYPENAME = nullptr;
    QLineEdit *EdtCREATETIME = nullptr;
    QLineEdit *EdtSUBJECT = nullptr;
    QButtonGroup *cxRadioGroup1 = nullptr;  // 定时, 每天, 每周, 每月, 每年 (ids 0 to 4)
    widgets::DateTimeEditor *cxDateEdit1 = nullptr;
    widgets::DateTimeEditor *cxTimeEdit2 = nullptr;
    QComboBox *cxComboBox3 = nullptr;
    widgets::DateTimeEditor *cxTimeEdit3 = nullptr;
    QComboBox *cxComboBox4 = nullptr;
    widgets::DateTimeEditor *cxTimeEdit4 = nullptr;
    widgets::DateTimeEditor *cxDateEdit5 = nullptr;
    QPushButton *Button1 = nullptr;  // 保存
    QPushButton *Button2 = nullptr;  // 取消

    void InitForm();
    void LoadRecord();
    void prIniFrm();
    void cxRadioGroup1Click(int kind);
    void Button1Click();
    void Btn_EdtLOGTYPENAMEClick();

private:
    void buildUi();
    void showStoredSchedule();
    bool writeSchedule();
    // The date or time editor of a kind (0 to 4); none for no kind.
    widgets::DateTimeEditor *kindEditor(int kind) const;
    void selectDay(QComboBox *combo, const QString &day);

    widgets::DataBinder *m_binder = nullptr;
};

} // namespace zelkor::client
