#pragma once
// TFrmBillConfig: the modal dialog in which a user sets the columns of one
// grid on this machine (captions, widths, alignment, visibility, order). It
// edits the local rows of one layout key in DM->dtBillCfgLocal and writes them
// to BillCfgLocal.dat; it can also take the server's rows of the key (restore)
// or publish this machine's rows as the server's (the system default).
//
// It is opened only through ShowGridColumnConfig, which reapplies the key to
// the caller's grid when the dialog saved; the right 9008 is the caller's
// check (ConfigureGridColumns does both).

#include "common/tzkrform.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace zelkor::data {
class MemTableModel;
}

namespace zelkor::client {

class ConfigGridDelegate;

class TFrmBillConfig : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmBillConfig(QWidget *parent = nullptr);
    ~TFrmBillConfig() override;

    // Prepares the key's local rows from the caller's grid (its columns that
    // have no row yet get one) and shows them.
    void LoadColumns(const QString &key, QTableView *view);
    // True once the user saved or restored successfully.
    bool Saved() const { return m_saved; }
    QString Key() const { return m_key; }

    void btnMoveUpClick();
    void btnMoveDownClick();
    // The drag of a row: started on the focused row, dropped on the focused row.
    void cxGrid1DBTableView1StartDrag();
    bool cxGrid1DBTableView1DragOver(const QPoint &viewportPos) const;
    void cxGrid1DBTableView1EndDrag(bool droppedOnControl);
    void btnSaveClick();
    void btnDefaultClick();
    void btnCloseClick();
    void Image1DblClick();
    void lbSaveAsDefaultClick();
    void lbSaveAsDefaultMouseEnter();
    void lbSaveAsDefaultMouseLeave();

    QLabel *lbTitle = nullptr;
    QLabel *lbHint = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lbSaveAsDefault = nullptr;
    QTableView *cxGrid1 = nullptr;  // the grid and its table view in one
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *btnClose = nullptr;
    ConfigGridDelegate *alignDelegate = nullptr;
    ConfigGridDelegate *displayDelegate = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void swapWithNeighbour(int step);
    void focusOrder(int order);
    int focusedOrder() const;

    QString m_key;
    QPointer<QTableView> m_view;
    std::unique_ptr<data::MemTableModel> m_model;
    bool m_saved = false;
    int m_dragStart = 0;  // 1-based row positions of a drag
    int m_dragDrop = 0;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_closed = false;
};

// Opens the dialog for the key and the caller's grid; when the dialog saved
// (save, or a successful restore) the key is applied again to the grid with widths.
void ShowGridColumnConfig(const QString &key, QTableView *view);
// What a list, query or picker window does on its column-configuration
// command: refuses an operator without right 9008, else ShowGridColumnConfig.
void ConfigureGridColumns(const QString &key, QTableView *view);

} // namespace zelkor::client
