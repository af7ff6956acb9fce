#pragma once
// TFrmDataDictInfo: the dictionary editor of one type, opened modally from the
// maintain buttons beside the cards' dictionary combos (ShowDataDictInfo) and
// able to edit any type, also one the dictionary window does not list. It
// edits its own view of the dictionary, so an open dictionary window keeps
// its rows, filter and rules.

#include "client/admin/datadictform.h"

namespace zelkor::client {

class TFrmDataDictInfo : public DataDictForm
{
    Q_OBJECT
public:
    explicit TFrmDataDictInfo(QWidget *parent = nullptr);
    ~TFrmDataDictInfo() override;

    // The launcher's entry: the type becomes the caption and the value
    // column's caption, and the editor shows that type's values.
    void LoadDictType(const QString &dictType);

    // Saves; the notice "保存成功" when asked. False when nothing was saved.
    bool SaveDict(bool showNotice);

    void tbAddClick();
    void tbDeleteClick();
    void tbCloseClick();

    QAction *tbColumns = nullptr;

    void reject() override;

private:
    void buildUi();
};

// The one editor alive; cleared when it is destroyed.
extern TFrmDataDictInfo *FrmDataDictInfo;

} // namespace zelkor::client
