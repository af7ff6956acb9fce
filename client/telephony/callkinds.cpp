/*
 * Fills a combo box from the shared data dictionary table and refills it after the dictionary
 * editor was used. Both functions work on DM->dtIniDataDict with its controls disabled, and a
 * failure to read it is reported rather than passed on. MaintainCallKinds reopens the table before
 * it calls FillCallKinds, which would otherwise list the rows read earlier.
 */
#include "client/telephony/callkinds.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/datadictlauncher.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QComboBox>

namespace zelkor::client {

void FillCallKinds(QComboBox *box, const QString &firstItem)
{
    // Taken before clear(), which would lose the user's choice.
    const QString kept = box->currentText();
    QStringList items;
    if (!firstItem.isEmpty())
        items << firstItem;
    if (DM) {
        data::MemTable *dict = DM->dtIniDataDict;
        try {
            if (!dict->isOpen())
                dict->open();
            // The table is shared, so controls bound to it do not follow the filter and the sort
            // while they change.
            const data::ControlsDisabled off(dict);
            dict->setFilter(QStringLiteral("DTTYPE = ") + data::QuotedStr(CallKindDictType));
            dict->setFiltered(true);
            dict->setSort({{QStringLiteral("TAG"), true}});
            for (int row = 0; row < dict->rowCount(); ++row)
                items << dict->value(row, dict->fieldIndex(QStringLiteral("DTVALUE"))).toString();
        } catch (const std::exception &error) {
            // The box is still filled below, with firstItem and whatever kinds were read before
            // the failure.
            ReportFailure(QStringLiteral("读取来电类型"), error, FailureAudience::Log);
        }
    }
    box->clear();
    box->addItems(items);
    const int index = box->findText(kept);
    // A kept text that is no longer listed gives way to firstItem; without one, an editable box
    // goes blank and a pick-only box has no selection (-1).
    if (box->isEditable())
        box->setCurrentText(index >= 0 ? kept : firstItem);
    else
        box->setCurrentIndex(index >= 0 ? index : firstItem.isEmpty() ? -1 : 0);
}

void MaintainCallKinds(QComboBox *box, const QString &firstItem)
{
    ShowDataDictInfo(CallKindDictType);
    try {
        // The pick lists read the dictionary's own copy: it is read again.
        if (DM) {
            data::MemTable *dict = DM->dtIniDataDict;
            const data::ControlsDisabled off(dict);
            dict->close();
            dict->open();
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取来电类型"), error, FailureAudience::User);
    }
    FillCallKinds(box, firstItem);
    box->showPopup();
}

} // namespace zelkor::client
