// The layout rows both engines keep.
#include "client/framework/layout/billconfig.h"

#include "client/framework/data/clienthome.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

namespace zelkor::client {

namespace {

// Describes the fields of the local layout table and wraps access to layout rows in a table the
// caller passes in. The row helpers depend on the table's state: FilterBillCfg narrows it to one
// kind and key, LocateBillCfgColumn then makes a row current, and BillCfgInt, BillCfgText and
// SetBillCfg work on that current row.
data::FieldDef billCfgField(const char *name, data::FieldType type, quint32 size = 0)
{
    data::FieldDef f;
    f.name = QLatin1String(name);
    f.type = type;
    f.size = size;
    return f;
}

} // namespace

data::FieldList BillCfgLocalFields()
{
    using data::FieldType;
    const FieldType I = FieldType::Integer, T = FieldType::Text;
    data::FieldList fields = {
        billCfgField("BTYPE", I), billCfgField("FORMNO", T, 20), billCfgField("COLUMNNAME", T, 100),
        billCfgField("COLUMNCNAME", T, 200), billCfgField("COLUMNCNAMEDEFAULT", T, 200),
        billCfgField("LABELCAPTION", T, 100), billCfgField("FONTNAME", T, 50), billCfgField("FONTSIZE", T, 50),
        billCfgField("FONTSTYLE", T, 50), billCfgField("FONTCOLOR", T, 50), billCfgField("COLUMNWIDTH", I),
        billCfgField("COLUMNWIDTHDEFAULT", I), billCfgField("COLUMNORDER", I), billCfgField("COLUMNORDERDEFAULT", I),
        billCfgField("ALIGNTYPE", I), billCfgField("ALIGNTYPEDEFAULT", I), billCfgField("ISNOTNULL", I),
        billCfgField("ISDISPLAY", I), billCfgField("NOTE", T, 500), billCfgField("PARENTNAME", T, 50),
        billCfgField("PARENTNAMEDEFAULT", T, 50), billCfgField("PAGENAME", T, 50),
        billCfgField("PAGENAMEDEFAULT", T, 50)};
    // The label-top default is spelled LBLTOP_DEFAULT in the file (and never written).
    for (const char *name : {"EDTLEFT", "EDTLEFTDEFAULT", "EDTTOP", "EDTTOPDEFAULT", "LBLLEFT", "LBLLEFTDEFAULT",
                             "LBLTOP", "LBLTOP_DEFAULT", "BTNLEFT", "BTNLEFTDEFAULT", "BTNTOP", "BTNTOPDEFAULT"})
        fields.append(billCfgField(name, I));
    return fields;
}

QString BillCfgLocalFile()
{
    return ClientHome() + QStringLiteral("BillCfgLocal.dat");
}

QString BillCfgFilter(int kind, const QString &key)
{
    // The key is inserted last, so a "%1" inside it is not taken for a placeholder. Kind 1 and key
    // Card give BTYPE = 1 And FORMNO = 'Card'.
    return QStringLiteral("BTYPE = %1 And FORMNO = %2").arg(kind).arg(data::QuotedStr(key));
}

void FilterBillCfg(data::MemTable *table, int kind, const QString &key)
{
    // The filter stays in force after the return; work on another key needs a new call.
    table->setFilter(BillCfgFilter(kind, key));
    table->setFiltered(true);
}

int BillCfgInt(data::MemTable *table, const char *field)
{
    // A null or non-numeric value reads as 0, which CaptureFormLayoutConfig treats as not yet
    // filled.
    return table->value(QLatin1String(field)).toInt();
}

QString BillCfgText(data::MemTable *table, const char *field)
{
    return table->value(QLatin1String(field)).toString();
}

void SetBillCfg(data::MemTable *table, const char *field, const QVariant &value)
{
    // CaptureFormLayoutConfig puts the table into edit or insert before writing through here, and
    // posts afterwards.
    table->setValue(QLatin1String(field), value);
}

bool LocateBillCfgColumn(data::MemTable *table, const QString &columnName)
{
    // The search names neither kind nor key, so the filter has to be set first to keep it from
    // reaching a same-named row of another form.
    return table->locate({QStringLiteral("COLUMNNAME")}, {columnName});
}

} // namespace zelkor::client
