// The grid-column and edit-layout engine.
#include "client/framework/layout/billconfig.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/controls/colortext.h"
#include "client/framework/data/globals.h"
#include "client/framework/controls/gridcolumndelegate.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/sqltext.h"

#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVariantMap>

#include <algorithm>

namespace zelkor::client {

namespace {

const char kColumnTagsProperty[] = "ColumnTags";

data::FieldDef billCfgField(const char *name, data::FieldType type, quint32 size = 0)
{
    data::FieldDef f;
    f.name = QLatin1String(name);
    f.type = type;
    f.size = size;
    return f;
}

int billCfgInt(data::MemTable *table, const char *field)
{
    return table->value(QLatin1String(field)).toInt();
}

QString billCfgText(data::MemTable *table, const char *field)
{
    return table->value(QLatin1String(field)).toString();
}

void setBillCfg(data::MemTable *table, const char *field, const QVariant &value)
{
    table->setValue(QLatin1String(field), value);
}

void deleteAllVisibleRows(data::MemTable *table)
{
    while (!table->isEmpty()) {
        table->first();
        table->deleteCurrent();
    }
}

bool locateColumn(data::MemTable *table, const QString &columnName)
{
    return table->locate({QStringLiteral("COLUMNNAME")}, {columnName});
}

// The memory-table model under a view's proxies.
data::MemTableModel *memTableModelOf(const QTableView *view)
{
    QAbstractItemModel *model = view->model();
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<data::MemTableModel *>(model);
}

int columnOfField(const QTableView *view, const QString &field)
{
    const int count = view->model() ? view->model()->columnCount() : 0;
    for (int c = 0; c < count; ++c)
        if (GridColumnField(view, c) == field)
            return c;
    return -1;
}

// The width of a column, also while it is hidden (the header answers 0 then).
int columnWidth(QTableView *view, int column)
{
    QHeaderView *header = view->horizontalHeader();
    if (!header->isSectionHidden(column))
        return header->sectionSize(column);
    const QSignalBlocker block(header);
    header->setSectionHidden(column, false);
    const int width = header->sectionSize(column);
    header->setSectionHidden(column, true);
    return width;
}

// 0 left, 1 right, 2 centre as the rows count them (less one).
int alignmentIndex(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return 1;
    if (alignment & Qt::AlignHCenter)
        return 2;
    return 0;
}

Qt::Alignment qtHorizontalAlignment(int index)
{
    switch (index) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool isDataAware(const QWidget *editor)
{
    return !GetEditDataField(editor).isEmpty();
}

bool isMemo(const QWidget *widget)
{
    return qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

bool isPlainCalc(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) && !qobject_cast<const QDateTimeEdit *>(widget) &&
           !isDataAware(widget);
}

void setEditAlignment(QWidget *editor, int index)
{
    const Qt::Alignment alignment = qtHorizontalAlignment(index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setAlignment(alignment);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->lineEdit())
            combo->lineEdit()->setAlignment(alignment);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
        spin->setAlignment(alignment);
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        // A Qt check box has no alignment: the value is kept, right puts the box on the right.
        check->setProperty("CheckAlignment", index);
        check->setLayoutDirection(index == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    } else if (auto *memo = qobject_cast<QTextEdit *>(editor)) {
        QTextOption option = memo->document()->defaultTextOption();
        option.setAlignment(alignment);
        memo->document()->setDefaultTextOption(option);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        QTextOption option = plain->document()->defaultTextOption();
        option.setAlignment(alignment);
        plain->document()->setDefaultTextOption(option);
    }
}

int widgetTag(const QObject *object)
{
    return object ? object->property("tag").toInt() : 0;
}

bool parentTagged(const QWidget *widget)
{
    return widgetTag(widget->parentWidget()) == -10;
}

// The label's caption with surrounding blanks, "*", ":", "：" and blanks removed.
QString cleanCaption(const QString &raw)
{
    QString clean = raw.trimmed();
    for (const QChar ch : {QChar(u'*'), QChar(u':'), QChar(0xFF1A), QChar(u' ')}) {
        clean = clean.trimmed();
        clean.remove(ch);
    }
    return clean;
}

QString fontStyleText(const QFont &font)
{
    QString style = QStringLiteral("0000");
    if (font.bold())
        style[0] = u'1';
    if (font.italic())
        style[1] = u'1';
    if (font.underline())
        style[2] = u'1';
    if (font.strikeOut())
        style[3] = u'1';
    return style;
}

void applyLabelFont(QWidget *label, const QString &name, const QString &size, const QString &color,
                    const QString &style)
{
    QFont font = label->font();
    font.setFamily(name);
    bool ok = false;
    const int points = size.trimmed().toInt(&ok);
    font.setPointSize(ok && points > 0 ? points : 10);
    font.setBold(style.size() > 0 && style[0] == u'1');
    font.setItalic(style.size() > 1 && style[1] == u'1');
    font.setUnderline(style.size() > 2 && style[2] == u'1');
    font.setStrikeOut(style.size() > 3 && style[3] == u'1');
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     ColorFromText(color, palette.color(QPalette::WindowText)));
    label->setPalette(palette);
}

// Moves a widget to another parent, keeping its place. A parent inside the
// widget itself would make a cycle: such a parent is not taken.
void reparentKeepingPlace(QWidget *widget, QWidget *parent)
{
    if (!parent || widget->parentWidget() == parent || widget == parent || widget->isAncestorOf(parent))
        return;
    const QRect geometry = widget->geometry();
    const bool hidden = widget->isHidden();
    widget->setParent(parent);
    widget->setGeometry(geometry);
    widget->setHidden(hidden);
}

// The focus-chain position of every editor a layout configures, in component order.
int designTabOrder(const QWidget *editor, const QList<QWidget *> &editors)
{
    bool ok = false;
    const int stored = editor->property("TabOrder").toInt(&ok);
    if (ok)
        return stored;
    return int(editors.indexOf(const_cast<QWidget *>(editor)));
}

QList<QWidget *> layoutEditorsOf(QWidget *form)
{
    QList<QWidget *> editors;
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (IsLayoutEditor(w) && w->window() == form->window())
            editors.append(w);
    return editors;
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

void FilterBillCfg(data::MemTable *table, int kind, const QString &key)
{
    table->setFilter(BillCfgFilter(kind, key));
    table->setFiltered(true);
}

void AppendGridColumnRow(data::MemTable *local, const QString &key, QTableView *view, int column, int order)
{
    const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
    const int width = columnWidth(view, column);
    const auto *delegate = qobject_cast<GridColumnDelegate *>(view->itemDelegateForColumn(column));
    const int alignType = delegate ? delegate->alignment() + 1 : 1;
    local->insert();
    setBillCfg(local, "BTYPE", 0);
    setBillCfg(local, "FORMNO", key);
    setBillCfg(local, "COLUMNNAME", GridColumnField(view, column));
    setBillCfg(local, "COLUMNCNAME", caption);
    setBillCfg(local, "COLUMNCNAMEDEFAULT", caption);
    setBillCfg(local, "COLUMNWIDTH", width);
    setBillCfg(local, "COLUMNWIDTHDEFAULT", width);
    setBillCfg(local, "COLUMNORDER", order);
    setBillCfg(local, "COLUMNORDERDEFAULT", order);
    setBillCfg(local, "ALIGNTYPE", alignType);
    setBillCfg(local, "ALIGNTYPEDEFAULT", alignType);
    setBillCfg(local, "ISDISPLAY", view->isColumnHidden(column) ? QStringLiteral("0") : QStringLiteral("1"));
    setBillCfg(local, "NOTE", QString());
    local->post();
}

QString BillCfgFilter(int kind, const QString &key)
{
    return QStringLiteral("BTYPE = %1 And FORMNO = %2").arg(kind).arg(data::QuotedStr(key));
}

void SetGridColumnTag(QTableView *view, const QString &field, int tag)
{
    QVariantMap tags = view->property(kColumnTagsProperty).toMap();
    tags.insert(field.toUpper(), tag);
    view->setProperty(kColumnTagsProperty, tags);
}

int GridColumnTag(const QTableView *view, int column)
{
    return view->property(kColumnTagsProperty).toMap().value(GridColumnField(view, column).toUpper()).toInt();
}

QString GridColumnField(const QTableView *view, int column)
{
    const data::MemTableModel *model = memTableModelOf(view);
    if (!model || !model->table())
        return {};
    const data::FieldList &fields = model->table()->fields();
    return column >= 0 && column < fields.size() ? fields[column].name : QString();
}

int GridColumnWidth(QTableView *view, int column)
{
    return columnWidth(view, column);
}

// ---- Grid columns ----

void ApplyGridColumnConfig(const QString &key, QTableView *view, bool applyWidths)
{
    data::MemTable *local = DM->dtBillCfgLocal;
    if (LoadLocalGridConfig()) {
        FilterBillCfg(local, 0, key);
        ApplyColumnConfigFrom(local->isEmpty() ? DM->dtBillCfg : local, key, view, applyWidths);
        return;
    }
    ApplyColumnConfigFrom(DM->dtBillCfg, key, view, applyWidths);
}

void ApplyColumnConfigFrom(data::MemTable *table, const QString &key, QTableView *view, bool applyWidths)
{
    if (!table || !table->isOpen())
        return;
    FilterBillCfg(table, 0, key);
    if (table->isEmpty())
        return;

    // One redraw: the view's updates, its current-item signals and its data set's controls are off meanwhile.
    struct ViewQuiet {
        QTableView *view;
        data::MemTable *data;
        QSignalBlocker selection;
        ViewQuiet(QTableView *v, data::MemTable *d) : view(v), data(d), selection(v->selectionModel())
        {
            view->setUpdatesEnabled(false);
            if (data)
                data->disableControls();
        }
        ~ViewQuiet()
        {
            if (data)
                data->enableControls();
            view->setUpdatesEnabled(true);
        }
    };
    data::MemTableModel *model = memTableModelOf(view);
    const ViewQuiet quiet(view, model ? model->table() : nullptr);
    if (!model)
        return;

    QHeaderView *header = view->horizontalHeader();
    for (int row = 0; row < table->rowCount(); ++row) {
        table->setCurrentRow(row);
        const QString field = billCfgText(table, "COLUMNNAME");
        const int column = columnOfField(view, field);
        if (column < 0)
            continue;
        model->setCaption(field, billCfgText(table, "COLUMNCNAME"));
        if (auto *delegate = qobject_cast<GridColumnDelegate *>(view->itemDelegateForColumn(column))) {
            const int align = billCfgInt(table, "ALIGNTYPE");
            delegate->setAlignment(align == 0 ? 0 : align - 1);
        }
        // A width of 0 or none would collapse the column: only real widths are taken.
        const int width = billCfgInt(table, "COLUMNWIDTH");
        if (applyWidths && width > 0)
            header->resizeSection(column, width);
        view->setColumnHidden(column, billCfgText(table, "ISDISPLAY") == QLatin1String("0"));
        const int position = billCfgInt(table, "COLUMNORDER") - 1;
        if (position >= 0 && position < header->count())
            header->moveSection(header->visualIndex(column), position);
    }
}

void SaveGridColumnLayout(const QString &key, QTableView *view)
{
    if (!LoadLocalGridConfig())
        return;
    data::MemTable *local = DM->dtBillCfgLocal;
    {
        const data::ControlsDisabled off(local);
        FilterBillCfg(local, 0, key);
        QHeaderView *header = view->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            const QString field = GridColumnField(view, column);
            if (field.isEmpty())
                continue;
            const bool found = locateColumn(local, field);
            if (GridColumnTag(view, column) < 0) {
                if (found)
                    local->deleteCurrent();
                continue;
            }
            const int p = visual + 1;
            if (!found) {
                AppendGridColumnRow(local, key, view, column, p);
                continue;
            }
            const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
            const int width = columnWidth(view, column);
            const auto *delegate = qobject_cast<GridColumnDelegate *>(view->itemDelegateForColumn(column));
            const int alignType = delegate ? delegate->alignment() + 1 : 1;
            local->edit();
            setBillCfg(local, "COLUMNCNAME", caption);
            setBillCfg(local, "COLUMNWIDTH", width);
            setBillCfg(local, "COLUMNORDER", p);
            setBillCfg(local, "ALIGNTYPE", alignType);
            setBillCfg(local, "ALIGNTYPEDEFAULT", alignType);
            setBillCfg(local, "ISDISPLAY", view->isColumnHidden(column) ? QStringLiteral("0") : QStringLiteral("1"));
            if (billCfgText(local, "COLUMNCNAMEDEFAULT").isEmpty())
                setBillCfg(local, "COLUMNCNAMEDEFAULT", caption);
            if (billCfgInt(local, "COLUMNWIDTHDEFAULT") == 0)
                setBillCfg(local, "COLUMNWIDTHDEFAULT", width);
            if (billCfgInt(local, "COLUMNORDERDEFAULT") == 0)
                setBillCfg(local, "COLUMNORDERDEFAULT", p);
            local->post();
        }
        SaveLocalGridConfig();
    }
}

bool LoadLocalGridConfig()
{
    data::MemTable *local = DM->dtBillCfgLocal;
    if (local->isOpen())
        return true;
    const data::ControlsDisabled off(local);
    const QString path = BillCfgLocalFile();
    bool loaded = false;
    if (QFile::exists(path)) {
        try {
            local->close();
            local->loadFromFile(path);
            const data::FieldList wanted = BillCfgLocalFields();
            loaded = std::all_of(wanted.begin(), wanted.end(),
                                 [local](const data::FieldDef &f) { return local->fieldIndex(f.name) >= 0; });
        } catch (const std::exception &) {
        }
        if (!loaded) {
            // The unreadable file is kept aside rather than overwritten, so nothing is lost for good.
            QFile::remove(path + QStringLiteral(".bad"));
            QFile::rename(path, path + QStringLiteral(".bad"));
        }
    }
    if (!loaded) {
        local->setFields(BillCfgLocalFields());
        try {
            SaveLocalGridConfig();
        } catch (const std::exception &) {
            // An unwritable home folder still leaves a working table for this run.
        }
    }
    return local->isOpen();
}

void SaveLocalGridConfig()
{
    data::MemTable *local = DM->dtBillCfgLocal;
    if (!local->isOpen())
        return;
    const data::ControlsDisabled off(local);
    const QString filter = local->filter();
    const bool filtered = local->filtered();
    local->setFiltered(false);
    struct FilterBack {
        data::MemTable *table;
        const QString &filter;
        bool filtered;
        ~FilterBack()
        {
            table->setFilter(filter);
            table->setFiltered(filtered);
        }
    } back{local, filter, filtered};
    PostIfEditing(local);
    local->saveToFile(BillCfgLocalFile());
}

bool RestoreDefaultGridConfig(const QString &key)
{
    data::MemTable *server = DM->dtBillCfg;
    if (!server->isOpen()) {
        try {
            server->close();
            server->open();
        } catch (const std::exception &) {
        }
    }
    if (server->isOpen())
        FilterBillCfg(server, 0, key);
    if (!server->isOpen() || server->isEmpty()) {
        ShowInfo(QStringLiteral("系统中没有默认表格数据列配置信息，无法还原为默认配置！"));
        return false;
    }
    if (!LoadLocalGridConfig())
        return false;
    data::MemTable *local = DM->dtBillCfgLocal;
    {
        const data::ControlsDisabled offServer(server);
        const data::ControlsDisabled offLocal(local);
        FilterBillCfg(local, 0, key);
        deleteAllVisibleRows(local);
        for (int row = 0; row < server->rowCount(); ++row) {
            server->setCurrentRow(row);
            local->insert();
            setBillCfg(local, "BTYPE", 0);
            setBillCfg(local, "FORMNO", key);
            for (const char *field : {"COLUMNNAME", "COLUMNCNAME", "COLUMNCNAMEDEFAULT", "COLUMNWIDTH",
                                      "COLUMNWIDTHDEFAULT", "COLUMNORDERDEFAULT", "COLUMNORDER", "ALIGNTYPE",
                                      "ALIGNTYPEDEFAULT", "ISDISPLAY", "NOTE"})
                setBillCfg(local, field, server->value(QLatin1String(field)));
            local->post();
        }
    }
    SaveLocalGridConfig();
    return true;
}

// ---- Card editors ----

bool IsLayoutEditor(const QWidget *widget)
{
    // The inner parts of composite editors (a combo's or spin box's line edit,
    // a calendar's year box) are not editors of the card.
    for (const QWidget *p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            qobject_cast<const QCalendarWidget *>(p) || qobject_cast<const QAbstractItemView *>(p) || isMemo(p))
            return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
        qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QCheckBox *>(widget))
        return true;
    return isMemo(widget) && isDataAware(widget);
}

int GetEditAlignment(const QWidget *editor)
{
    if (!IsLayoutEditor(editor) || isPlainCalc(editor))
        return 0;
    if (auto *line = qobject_cast<const QLineEdit *>(editor))
        return alignmentIndex(line->alignment());
    if (auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->lineEdit() ? alignmentIndex(combo->lineEdit()->alignment()) : 0;
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return alignmentIndex(spin->alignment());
    if (qobject_cast<const QCheckBox *>(editor))
        return editor->property("CheckAlignment").toInt();
    if (auto *memo = qobject_cast<const QTextEdit *>(editor))
        return alignmentIndex(memo->document()->defaultTextOption().alignment());
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(editor))
        return alignmentIndex(plain->document()->defaultTextOption().alignment());
    return 0;
}

QString GetEditDataField(const QWidget *editor)
{
    return editor ? editor->property("DataField").toString() : QString();
}

QString GetEditKey(const QWidget *editor)
{
    const QString field = GetEditDataField(editor);
    return field.isEmpty() ? editor->objectName().mid(3) : field;
}

QWidget *FindEditLabel(const QString &editName, QWidget *form)
{
    return editName.isEmpty() ? nullptr : form->findChild<QWidget *>(QStringLiteral("Lbl_") + editName);
}

QWidget *FindEditButton(const QString &editName, QWidget *form)
{
    return editName.isEmpty() ? nullptr : form->findChild<QWidget *>(QStringLiteral("Btn_") + editName);
}

void CaptureFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl)
{
    data::MemTable *table = DM->dtBillCfg;
    FilterBillCfg(table, 1, key);
    const QList<QWidget *> editors = layoutEditorsOf(form);
    for (QWidget *editor : editors) {
        if (parentTagged(editor))
            continue;
        QWidget *label = FindEditLabel(editor->objectName(), form);
        QWidget *button = FindEditButton(editor->objectName(), form);
        QString raw, clean;
        if (auto *text = qobject_cast<QLabel *>(label)) {
            raw = text->text();
            clean = cleanCaption(raw);
        } else if (auto *check = qobject_cast<QCheckBox *>(editor); check && !label) {
            raw = check->text();
            clean = raw.trimmed().remove(u'*');
        }
        const QString rowKey = GetEditKey(editor);
        const int alignType = GetEditAlignment(editor) + 1;
        const int order = designTabOrder(editor, editors) + 1;
        const QString page = QString::number(pageControl ? widgetTag(editor) + 1 : 0);
        const QString parentName = editor->parentWidget() ? editor->parentWidget()->objectName() : QString();
        if (rowKey.isEmpty())
            continue;
        const bool found = locateColumn(table, rowKey);
        if (widgetTag(editor) == -10) {
            if (found)
                table->deleteCurrent();
            continue;
        }
        const auto fillIfZero = [table](const char *field, int value) {
            if (billCfgInt(table, field) == 0)
                setBillCfg(table, field, value);
        };
        if (found) {
            table->edit();
            if (billCfgText(table, "COLUMNCNAME").isEmpty())
                setBillCfg(table, "COLUMNCNAME", clean);
            if (billCfgText(table, "LABELCAPTION").isEmpty())
                setBillCfg(table, "LABELCAPTION", raw);
            if (billCfgText(table, "COLUMNCNAMEDEFAULT").isEmpty())
                setBillCfg(table, "COLUMNCNAMEDEFAULT", raw);
            fillIfZero("EDTLEFT", editor->x());
            fillIfZero("EDTTOP", editor->y());
            fillIfZero("COLUMNWIDTH", editor->width());
            if (label) {
                fillIfZero("LBLLEFT", label->x());
                fillIfZero("LBLTOP", label->y());
            }
            if (button) {
                fillIfZero("BTNLEFT", button->x());
                fillIfZero("BTNTOP", button->y());
            }
            fillIfZero("ALIGNTYPE", alignType);
            const QString storedParent = billCfgText(table, "PARENTNAME");
            if (storedParent.isEmpty() || storedParent.compare(parentName, Qt::CaseInsensitive) != 0)
                setBillCfg(table, "PARENTNAME", parentName);
            if (billCfgText(table, "PAGENAME") != page)
                setBillCfg(table, "PAGENAME", page);
            table->post();
            continue;
        }
        table->insert();
        setBillCfg(table, "BTYPE", 1);
        setBillCfg(table, "FORMNO", key);
        setBillCfg(table, "COLUMNNAME", rowKey);
        setBillCfg(table, "COLUMNCNAME", clean);
        setBillCfg(table, "COLUMNCNAMEDEFAULT", raw);
        setBillCfg(table, "LABELCAPTION", raw);
        for (const auto &[field, value] : {std::pair{"EDTLEFT", editor->x()}, std::pair{"EDTTOP", editor->y()},
                                           std::pair{"COLUMNWIDTH", editor->width()}}) {
            setBillCfg(table, field, value);
            setBillCfg(table, (QByteArray(field) + "DEFAULT").constData(), value);
        }
        setBillCfg(table, "PARENTNAME", parentName);
        setBillCfg(table, "PARENTNAMEDEFAULT", parentName);
        setBillCfg(table, "PAGENAME", page);
        setBillCfg(table, "PAGENAMEDEFAULT", page);
        if (label) {
            for (const auto &[field, value] : {std::pair{"LBLLEFT", label->x()}, std::pair{"LBLTOP", label->y()}}) {
                setBillCfg(table, field, value);
                setBillCfg(table, (QByteArray(field) + "DEFAULT").constData(), value);
            }
        }
        if (button) {
            for (const auto &[field, value] : {std::pair{"BTNLEFT", button->x()}, std::pair{"BTNTOP", button->y()}}) {
                setBillCfg(table, field, value);
                setBillCfg(table, (QByteArray(field) + "DEFAULT").constData(), value);
            }
        }
        setBillCfg(table, "ALIGNTYPE", alignType);
        setBillCfg(table, "ALIGNTYPEDEFAULT", alignType);
        setBillCfg(table, "COLUMNORDER", order);
        setBillCfg(table, "COLUMNORDERDEFAULT", order);
        setBillCfg(table, "ISDISPLAY", editor->isHidden() ? 0 : 1);
        setBillCfg(table, "NOTE", QString());
        if (raw.contains(u'*'))
            setBillCfg(table, "ISNOTNULL", 1);
        if (label) {
            const QFont font = label->font();
            setBillCfg(table, "FONTNAME", font.family());
            setBillCfg(table, "FONTSIZE", QString::number(font.pointSize() > 0 ? font.pointSize() : 10));
            setBillCfg(table, "FONTCOLOR", ColorToText(label->palette().color(QPalette::WindowText)));
            setBillCfg(table, "FONTSTYLE", fontStyleText(font));
        }
        table->post();
    }
}

void ApplyFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl,
                           QList<QWidget *> &requiredEdits, QStringList &requiredLabels)
{
    data::MemTable *table = DM->dtBillCfg;
    if (!table->isOpen())
        return;
    FilterBillCfg(table, 1, key);
    if (table->isEmpty()) {
        CaptureFormLayoutConfig(key, form, pageControl);
        const data::ControlsDisabled off(table);
        try {
            table->applyUpdates();
        } catch (const std::exception &) {
            // The card keeps its design; rows that could not be stored are not kept either.
            table->cancelPendingChanges();
            return;
        }
        FilterBillCfg(table, 1, key);
    }
    requiredEdits.clear();
    requiredLabels.clear();

    const QList<QWidget *> editors = layoutEditorsOf(form);
    QList<std::pair<int, QWidget *>> tabChain;
    for (QWidget *editor : editors) {
        if (widgetTag(editor) == -10 || parentTagged(editor))
            continue;
        QWidget *label = FindEditLabel(editor->objectName(), form);
        QWidget *button = FindEditButton(editor->objectName(), form);
        const QString rowKey = GetEditKey(editor);
        if (rowKey.isEmpty() || !locateColumn(table, rowKey))
            continue;
        const int alignType = billCfgInt(table, "ALIGNTYPE");
        const QString labelCaption = billCfgText(table, "LABELCAPTION");
        const bool visible = billCfgInt(table, "ISDISPLAY") == 1;
        const int order = billCfgInt(table, "COLUMNORDER");
        if (billCfgInt(table, "ISNOTNULL") == 1) {
            requiredEdits.append(editor);
            requiredLabels.append(labelCaption.trimmed());
        }
        if (QWidget *parent = form->findChild<QWidget *>(billCfgText(table, "PARENTNAME")))
            reparentKeepingPlace(editor, parent);
        const int page = billCfgText(table, "PAGENAME").toInt();
        editor->setProperty("tag", page > 0 ? page - 1 : 0);
        const int width = billCfgInt(table, "COLUMNWIDTH");
        editor->setGeometry(billCfgInt(table, "EDTLEFT"), billCfgInt(table, "EDTTOP"),
                            width > 0 ? width : editor->width(), editor->height());
        editor->setHidden(!visible);
        setEditAlignment(editor, (alignType == 0 ? 1 : alignType) - 1);
        editor->setProperty("TabOrder", order - 1);
        tabChain.append({order, editor});
        if (label) {
            if (auto *text = qobject_cast<QLabel *>(label); text && !labelCaption.isEmpty())
                text->setText(labelCaption);
            reparentKeepingPlace(label, editor->parentWidget());
            label->move(billCfgInt(table, "LBLLEFT"), billCfgInt(table, "LBLTOP"));
            label->setHidden(!visible);
            const QString fontName = billCfgText(table, "FONTNAME");
            if (!fontName.isEmpty())
                applyLabelFont(label, fontName, billCfgText(table, "FONTSIZE"), billCfgText(table, "FONTCOLOR"),
                               billCfgText(table, "FONTSTYLE"));
        }
        if (button) {
            reparentKeepingPlace(button, editor->parentWidget());
            button->move(billCfgInt(table, "BTNLEFT"), billCfgInt(table, "BTNTOP"));
            button->setHidden(!visible);
        }
    }
    // Tab order: the configured editors follow one another by their stored order.
    std::stable_sort(tabChain.begin(), tabChain.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int i = 1; i < tabChain.size(); ++i)
        QWidget::setTabOrder(tabChain[i - 1].second, tabChain[i].second);
}

} // namespace zelkor::client
