#pragma once
// TFrmFormConfig: the modal dialog in which a user rearranges the editors of
// one card: label texts and fonts, widths, alignment, required and visible
// flags, and the order, which also swaps two editors' places. It edits the
// card's editor rows (kind 1, key form number + "F") in DM->dtBillCfg; the
// changes stay pending until Save, Restore or Delete send them to the server.
// After a save or restore it closes with OK and the card applies its layout
// again (ConfigureFormLayout does the card's part, right 9009 included).

#include "common/tzkrform.h"

#include <QList>
#include <QMetaObject>
#include <QStringList>

#include <memory>

class QFontDialog;
class QPushButton;
class QTabWidget;
class QTableView;

namespace zelkor::data {
class MemTableModel;
}

namespace zelkor::client {

class ConfigGridDelegate;

class TFrmFormConfig : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmFormConfig(QWidget *parent = nullptr);
    ~TFrmFormConfig() override;

    // Lists the key's editor rows, completing them from the card first.
    void LoadLayout(const QString &key, QWidget *card, QTabWidget *pageControl);
    QString Key() const { return m_key; }
    int VisibleCount() const { return m_visibleCount; }
    // Whether the focused row is a required field of the card's design.
    bool RequiredLocked() const { return m_locked; }

    void LockDefaultRequired();
    void btnMoveUpClick();
    void btnMoveDownClick();
    void colFontPropertiesButtonClick();
    void cxGrid1DBTableView1CellClick(const QModelIndex &index);
    void colISDISPLAYPropertiesEditValueChanged(int value);
    void BtnSaveClick();
    void BtnDefaultClick();
    void btnDeleteClick();
    void BtnColseClick();

    QTableView *cxGrid1 = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnDefault = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *BtnColse = nullptr;
    QFontDialog *FontDialog1 = nullptr;
    ConfigGridDelegate *colFont = nullptr;
    ConfigGridDelegate *colISNOTNULL = nullptr;
    ConfigGridDelegate *colISDISPLAY = nullptr;
    ConfigGridDelegate *colPAGENAME = nullptr;

public slots:
    void done(int result) override;

private:
    bool SaveLayout();
    // Swaps the focused row with the one step away; false (and, when asked,
    // the notice) when that row is past the end or on another page.
    bool swapWithNeighbour(int step, bool sayAtPageEnd = true);
    bool rowLocked(int row) const;
    void detach();

    QString m_key;
    std::unique_ptr<data::MemTableModel> m_model;
    QMetaObject::Connection m_afterScroll;
    int m_visibleCount = 0;
    bool m_locked = false;
};

// A card's layout command: refuses an operator without right 9009; otherwise
// opens the dialog for key (form number + "F") and, after OK, applies the
// layout to the card again and refills its required lists.
void ConfigureFormLayout(const QString &key, QWidget *card, QTabWidget *pageControl,
                         QList<QWidget *> &requiredEdits, QStringList &requiredLabels);

} // namespace zelkor::client
