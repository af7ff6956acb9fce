#pragma once
// TFrmDeptSheetInfo: the card of the tests' department list ("部门资料"):
// code, name, manager and telephone of one department.

#include "client/framework/forms/tzkrdatainfo.h"

namespace zelkor::client::testing {

inline constexpr int kDeptSheetForm = 1090;

class TFrmDeptSheetInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmDeptSheetInfo(QWidget *parent = nullptr);

protected:
    data::MemTable *MainTable() const override { return m_table; }
    QString KeyField() const override { return QStringLiteral("DEPTID"); }
    QString Noun() const override { return QStringLiteral("部门"); }
    void OpenRecord(int id) override;
    void SetDefaults() override;

private:
    data::MemTable *m_table = nullptr;
};

} // namespace zelkor::client::testing
