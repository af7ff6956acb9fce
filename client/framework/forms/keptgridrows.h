#pragma once
// KeptGridRows: while the client is not logged in, a list or query window
// keeps the rows its grid showed. A read that closed the grid's table and then
// failed for the lost connection gets the rows of the last read back (shared,
// not copied), and the footer under the first column says
// "未连接，数据可能不是最新的" until the next read while connected. After the
// same operator logged in again, a grid still showing kept rows reads again.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class KeptGridRows : public QObject
{
    Q_OBJECT
public:
    // readAgain: the window's read with the conditions it shows (its 查询).
    KeptGridRows(widgets::DataGrid *grid, std::function<void()> readAgain, QObject *parent);
    ~KeptGridRows() override;

    // Follows the grid's table (again after the window gave the grid another).
    void Watch();
    // The footer cell that counts the rows: the note follows the count there.
    void SetCountColumn(const QString &field) { m_countColumn = field; }
    // Whether the grid shows kept rows now.
    bool Old() const { return m_old; }
    // The text of the count cell for the table's rows now.
    QString CountText() const;

private:
    void afterReset();
    void giveBack();
    void showOld(bool old);
    void readAgainAfterLogin();

    struct Kept;
    widgets::DataGrid *m_grid;
    std::function<void()> m_readAgain;
    QPointer<data::MemTable> m_table;
    std::unique_ptr<Kept> m_kept;
    bool m_old = false;
    bool m_footerWasVisible = false;
    // The note's column widens to show it whole; it goes back once the note goes.
    int m_noteColumn = -1, m_noteColumnWidth = 0;
    void rememberWidth(int column);
    QString m_countColumn, m_noteField, m_noteBefore;
};

} // namespace zelkor::client
