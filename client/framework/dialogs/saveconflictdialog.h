#pragma once
// The conflict dialog ("保存冲突"): a line per question of a save another
// user got in the way of (saveconflictquestions.h), its caption and the
// three values as the window shows them (saveconflictnames.h), 您的输入
// chosen by default; 保存 takes the choices, 取消 none.

#include "common/tzkrform.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QRadioButton;
class QTableWidget;

namespace zelkor::client {

// One line of the dialog: its caption and the three values as text. A detail
// row's field or row goes by a name of its own (its table, its key, the
// field): its choices are named "yours_" and "stored_" + that name.
struct ConflictField {
    QString field;
    QString caption;
    QString yours;
    QString stored;
    QString original;
    QString name = {};  // empty: the field's
    // A row as a whole: what its two choices say ("保留此行", "此行已被他人删除"); the values go below them.
    QString yoursChoice = {}, storedChoice = {};

    QString objectKey() const { return name.isEmpty() ? field : name; }
};

class TFrmSaveConflict : public TZKRForm
{
    Q_OBJECT
public:
    TFrmSaveConflict(QWidget *parent, const QString &noun, const QList<ConflictField> &fields);
    // After 保存: for each field, index for index, whether the stored value was chosen.
    QList<bool> StoredChosen() const;

    QTableWidget *gridConflict = nullptr;

private:
    QList<ConflictField> m_fields;
    QList<QPointer<QRadioButton>> m_storedChoices;  // index for index with m_fields
};

// Runs the conflict dialog over window (the record called noun): the stored
// value chosen per line, or nothing when the user cancelled (or the window
// went away meanwhile).
std::optional<QList<bool>> AskConflicts(QWidget *window, const QString &noun, const QList<ConflictField> &lines);

} // namespace zelkor::client
