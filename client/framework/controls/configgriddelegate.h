#pragma once
// ConfigGridDelegate: the cell kinds of the two layout dialogs' grids, which
// show a memory table through a MemTableModel: plain text (optionally
// read-only), a check box storing 1/0, a choice of fixed values shown by
// their texts (alignment, page), and a button that only reports its click.
// A lock predicate makes single rows read-only (the required editors of a card).
//
// ShowConfigColumns and BindConfigGridCursor set such a grid up: the listed
// fields in their order with their captions, every other field hidden, and the
// grid's current row kept equal to the table's (the "focused row").

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

#include <functional>

class QTableView;

namespace zelkor::data {
class MemTable;
class MemTableModel;
}

namespace zelkor::client {

class ConfigGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Kind { Text, Check, Choice, Button };
    using Choices = QList<QPair<QString, int>>;  // text, stored value

    ConfigGridDelegate(Kind kind, QObject *parent);

    Kind kind() const { return m_kind; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A row for which the predicate holds cannot be changed in this column.
    void setRowLock(std::function<bool(int row)> locked) { m_locked = std::move(locked); }
    bool cellLocked(const QModelIndex &index) const;
    void setChoices(const Choices &choices) { m_choices = choices; }
    const Choices &choices() const { return m_choices; }
    void setButtonText(const QString &text) { m_buttonText = text; }
    QString choiceText(const QVariant &value) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    // A check box was toggled by the user; value is the stored 1 or 0.
    void checkToggled(const QModelIndex &index, int value);
    void buttonClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    Kind m_kind;
    bool m_readOnly = false;
    std::function<bool(int)> m_locked;
    Choices m_choices;
    QString m_buttonText = QStringLiteral("...");
};

struct ConfigColumn {
    QString field;
    QString caption;
    bool visible = true;
    ConfigGridDelegate *delegate = nullptr;  // none: plain editable text
};

// Shows the listed fields of the model's table in the listed order; all others are hidden.
void ShowConfigColumns(QTableView *view, data::MemTableModel *model, const QList<ConfigColumn> &columns);
// Keeps the grid's current row and the table's current row the same, both ways.
void BindConfigGridCursor(QTableView *view, data::MemTable *table);

} // namespace zelkor::client
