#pragma once
// KeptGridRows: while the client is not logged in, a list, a tree or a picker
// keeps the rows its view showed. A read that closed the view's table and
// then failed for the lost connection gets the rows of the last read back
// (shared, not copied), and the view says "未连接，数据可能不是最新的" until the
// next read while connected: a grid in a line of its footer below the cells
// (which sizes no column), a tree along its bottom edge. A redraw of the rows
// (a save into the table, a sort) is no read: the table's read count says
// which. After the same operator logged in again, a view still showing kept
// rows reads again, also when the action that logged in wrote into them.
//
// The rows the person had chosen (the current one and the selected ones) are
// held by their keys: the read that replaces kept rows after the login (the
// read again, or the action that runs again) leaves the same records current
// and chosen wherever they stand now.

#include "client/framework/grid/rowsbykey.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QAbstractItemView;
class QLabel;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class KeptGridRows : public QObject
{
    Q_OBJECT
public:
    // view: a DataGrid or a DataTreeList. readAgain: the window's read with the
    // conditions it shows (its 查询).
    KeptGridRows(QAbstractItemView *view, std::function<void()> readAgain, QObject *parent);
    ~KeptGridRows() override;

    // Follows the view's table (again after the window gave the view another).
    void Watch();
    // The fields that name a row of the table (none: the table's own key fields).
    void SetKeyFields(std::function<QStringList()> keyFields) { m_keyFields = std::move(keyFields); }
    // Whether the view shows kept rows now.
    bool Old() const { return m_old; }
    // The rows the table holds are old although no read failed here (the
    // window filled them from what the client holds when its read failed).
    void MarkOld();

private:
    data::MemTable *tableOfView() const;
    void afterReset();
    void restoreChoice();
    void giveBack();
    void showOld(bool old);
    void showNote(const QString &note);
    void placeNote();
    void noteChoice();
    void readAgainAfterLogin();
    bool eventFilter(QObject *watched, QEvent *event) override;

    struct Kept;
    QAbstractItemView *m_view;
    std::function<void()> m_readAgain;
    std::function<QStringList()> m_keyFields;
    QPointer<data::MemTable> m_table;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    std::unique_ptr<Kept> m_kept;
    RowsByKey m_chosen;       // what the person chose in the rows shown
    bool m_resetting = false; // the view is being reset: its selection is not the person's
    bool m_givingBack = false;
    bool m_readingAgain = false;
    bool m_old = false;
    quint64 m_oldReads = 0;   // the table's read count when its rows were last seen old
    QLabel *m_note = nullptr; // a tree's note
};

} // namespace zelkor::client
