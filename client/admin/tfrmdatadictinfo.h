#pragma once
// TFrmDataDictInfo: the dictionary editor of one type, opened modally from the
// maintain buttons beside the cards' dictionary combos (ShowDataDictInfo) and
// able to edit any type, also one the dictionary window does not list. It
// edits its own view of the dictionary, so an open dictionary window keeps
// its rows, filter and rules.

#include "common/tzkrform.h"

class QAction;

namespace zelkor::client {

class DataDictView;
class EditGrid;

class TFrmDataDictInfo : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmDataDictInfo(QWidget *parent = nullptr);
    ~TFrmDataDictInfo() override;

    // The launcher's entry: the type becomes the caption and the value
    // column's caption, and the editor shows that type's values.
    void LoadDictType(const QString &dictType);
    const QString &DictType() const { return m_type; }
    DataDictView *View() const { return m_view; }

    // Saves; the notice "保存成功" when asked. False when nothing was saved.
    bool SaveDict(bool showNotice);

    void tbAddClick();
    void tbDeleteClick();
    void tbRefreshClick();
    void tbCloseClick();

    EditGrid *cxGrid1 = nullptr;
    QAction *tbAdd = nullptr;
    QAction *tbDelete = nullptr;
    QAction *tbSave = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbColumns = nullptr;
    QAction *tbClose = nullptr;

    void reject() override;
    void FormKeyPress(QKeyEvent *event) override;

private:
    void buildUi();

    DataDictView *m_view = nullptr;
    QString m_type;
};

// The one editor alive; cleared when it is destroyed.
extern TFrmDataDictInfo *FrmDataDictInfo;

} // namespace zelkor::client
