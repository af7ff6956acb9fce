#pragma once
// TFrmFindRecord: the find window "查找定位" that stays beside a grid (on top,
// not modal) and moves the grid's current record to the next row whose chosen
// column contains the typed text: over all rows, down from the current row or
// up from it, wrapping around the end. One window exists at a time
// (Instance); closing it frees it. ShowFindRecord opens it.

#include "common/tzkrform.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelkor::client {

class TFrmFindRecord : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmFindRecord(QWidget *parent = nullptr);
    ~TFrmFindRecord() override;

    // The find window alive now, or nullptr.
    static TFrmFindRecord *Instance();

    // Offers the view's columns that are bound to a field (and not hidden);
    // selects the column of fieldName, or the first one when fieldName is
    // blank. False when there is no view or model to search.
    bool SetGridView(QAbstractItemView *view, const QString &fieldName);
    QAbstractItemView *GridView() const { return m_view; }
    // The field names parallel to the combo's items.
    const QStringList &FieldNames() const { return m_fieldNames; }

    // Searches once in the chosen scope; true when a row was found and made current.
    bool DoFind();

private:
    int chosenModelColumn() const;

    QComboBox *cbxField = nullptr;
    QLineEdit *edtValue = nullptr;
    QGroupBox *grpScope = nullptr;
    QRadioButton *rbAll = nullptr;
    QRadioButton *rbDown = nullptr;
    QRadioButton *rbUp = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;

    QPointer<QAbstractItemView> m_view;
    QStringList m_fieldNames;
};

// Opens (or reuses) the one find window beside the grid, with the column of
// fieldName preselected (the first column when fieldName is blank).
void ShowFindRecord(QAbstractItemView *view, const QString &fieldName);

} // namespace zelkor::client
