// The edit-layout engine.
#include "client/framework/layout/editlayout.h"

#include "client/framework/controls/colortext.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/layout/billconfig.h"
#include "platform/data/memtable.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace zelkor::client {

namespace {

// 0 left, 1 right, 2 centre as the rows count them (less one).
int alignmentIndex(Qt::Alignment alignment)
{
    // Right is tested before centre; other flags, justified included, count as left.
    if (alignment & Qt::AlignRight)
        return 1;
    if (alignment & Qt::AlignHCenter)
        return 2;
    return 0;
}

Qt::Alignment qtHorizontalAlignment(int index)
{
    // The inverse of alignmentIndex, with vertical centring added because setAlignment replaces
    // the whole set of flags. An index outside 1 and 2 falls back to left.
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
    // QDateTimeEdit derives from QAbstractSpinBox, so it has to be excluded by name to leave the
    // number boxes without a data field.
    return qobject_cast<const QAbstractSpinBox *>(widget) && !qobject_cast<const QDateTimeEdit *>(widget) &&
           !isDataAware(widget);
}

void setEditAlignment(QWidget *editor, int index)
{
    const Qt::Alignment alignment = qtHorizontalAlignment(index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setAlignment(alignment);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A combo box that is not editable has no line edit, and the alignment then has no effect.
        if (combo->lineEdit())
            combo->lineEdit()->setAlignment(alignment);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
        spin->setAlignment(alignment);
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        // A Qt check box has no alignment: the value is kept, right puts the box on the right.
        check->setProperty("CheckAlignment", index);
        check->setLayoutDirection(index == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    } else if (auto *memo = qobject_cast<QTextEdit *>(editor)) {
        // defaultTextOption returns a copy, so the changed option must be set back on the
        // document.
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
    // A widget without the property reads as 0, the same as one tagged 0.
    return object ? object->property("tag").toInt() : 0;
}

bool parentTagged(const QWidget *widget)
{
    // Tag -10 keeps a widget out of the layout. This looks at the direct parent and no further up.
    return widgetTag(widget->parentWidget()) == -10;
}

// The label's caption with surrounding blanks, "*", ":", "：" and blanks removed.
QString cleanCaption(const QString &raw)
{
    QString clean = raw.trimmed();
    // Each character is removed throughout the text, not just at its ends: "* Unit price：" becomes
    // "Unitprice".
    for (const QChar ch : {QChar(u'*'), QChar(u':'), QChar(0xFF1A), QChar(u' ')}) {
        clean = clean.trimmed();
        clean.remove(ch);
    }
    return clean;
}


void applyLabelFont(QWidget *label, const QString &name, const QString &size, const QString &color,
                    const QString &style)
{
    QFont font = label->font();
    font.setFamily(name);
    bool ok = false;
    const int points = size.trimmed().toInt(&ok);
    // Text that is no number, and sizes of zero or less, fall back to 10 points.
    font.setPointSize(ok && points > 0 ? points : 10);
    // The style is a row of flags in the order FontStyleText writes them; "1010" means bold and
    // underlined. The size checks let a short or empty string switch the missing flags off.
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
    // setParent moves the widget to (0, 0) and hides a visible one, so both states are read first
    // and restored afterwards. The numbers stay the same but now count from the new parent's
    // corner.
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
    // A TabOrder property wins over the position in the list. ApplyFormLayoutConfig sets that
    // property, so a later capture sees the applied order.
    const int stored = editor->property("TabOrder").toInt(&ok);
    if (ok)
        return stored;
    return int(editors.indexOf(const_cast<QWidget *>(editor)));
}

QList<QWidget *> layoutEditorsOf(QWidget *form)
{
    QList<QWidget *> editors;
    const auto children = form->findChildren<QWidget *>();
    // findChildren also descends into child windows; the window test leaves their editors out.
    for (QWidget *w : children)
        if (IsLayoutEditor(w) && w->window() == form->window())
            editors.append(w);
    return editors;
}

} // namespace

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
    // A memo counts only with a data field, unlike the kinds above, which count with or without
    // one.
    return isMemo(widget) && isDataAware(widget);
}

int GetEditAlignment(const QWidget *editor)
{
    // Unbound number boxes report left whatever their real alignment, so a capture stores
    // ALIGNTYPE 1 for them.
    if (!IsLayoutEditor(editor) || isPlainCalc(editor))
        return 0;
    if (auto *line = qobject_cast<const QLineEdit *>(editor))
        return alignmentIndex(line->alignment());
    if (auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->lineEdit() ? alignmentIndex(combo->lineEdit()->alignment()) : 0;
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(editor))
        return alignmentIndex(spin->alignment());
    // Reads back the property that setEditAlignment keeps, or 0 if it was never set.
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
    // Without a data field the key is the object name less its first three characters: EdtPrice
    // gives Price. A name of three characters or fewer gives an empty key, and both capture and
    // apply pass over such an editor.
    return field.isEmpty() ? editor->objectName().mid(3) : field;
}

QWidget *FindEditLabel(const QString &editName, QWidget *form)
{
    // The label is found by the editor's full object name, not by its key: EdtPrice belongs with
    // Lbl_EdtPrice.
    return editName.isEmpty() ? nullptr : form->findChild<QWidget *>(QStringLiteral("Lbl_") + editName);
}

QWidget *FindEditButton(const QString &editName, QWidget *form)
{
    return editName.isEmpty() ? nullptr : form->findChild<QWidget *>(QStringLiteral("Btn_") + editName);
}

// Records the form's present state as rows of kind 1. An editor without a row gets a complete one;
// an existing row mostly has its gaps filled. Rows are posted to the table but not applied here:
// ApplyFormLayoutConfig calls applyUpdates after it.
void CaptureFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl)
{
    data::MemTable *table = DM->dtBillCfg;
    FilterBillCfg(table, 1, key);
    const QList<QWidget *> editors = layoutEditorsOf(form);
    for (QWidget *editor : editors) {
        // A child of a tagged parent is passed over with any row it has left alone, whereas an
        // editor tagged -10 itself loses its row further down.
        if (parentTagged(editor))
            continue;
        QWidget *label = FindEditLabel(editor->objectName(), form);
        QWidget *button = FindEditButton(editor->objectName(), form);
        QString raw, clean;
        if (auto *text = qobject_cast<QLabel *>(label)) {
            raw = text->text();
            clean = cleanCaption(raw);
        } else if (auto *check = qobject_cast<QCheckBox *>(editor); check && !label) {
            // A check box without a separate label supplies its own text. Only outer blanks and
            // "*" are taken out here, so inner blanks and colons survive.
            raw = check->text();
            clean = raw.trimmed().remove(u'*');
        }
        const QString rowKey = GetEditKey(editor);
        // Rows count alignment from 1 (left 1, right 2, centre 3), which leaves 0 free to mean not
        // set.
        const int alignType = GetEditAlignment(editor) + 1;
        const int order = designTabOrder(editor, editors) + 1;
        // With a page control, tag 0 is stored as page "1"; without one the page is "0".
        const QString page = QString::number(pageControl ? widgetTag(editor) + 1 : 0);
        const QString parentName = editor->parentWidget() ? editor->parentWidget()->objectName() : QString();
        if (rowKey.isEmpty())
            continue;
        const bool found = LocateBillCfgColumn(table, rowKey);
        if (widgetTag(editor) == -10) {
            if (found)
                table->deleteCurrent();
            continue;
        }
        // Zero stands for missing, so a position stored as 0 is replaced by the widget's present
        // one.
        const auto fillIfZero = [table](const char *field, int value) {
            if (BillCfgInt(table, field) == 0)
                SetBillCfg(table, field, value);
        };
        // Captions, positions, width and alignment already in the row win over the form, which
        // keeps a customised layout through a new capture.
        if (found) {
            table->edit();
            if (BillCfgText(table, "COLUMNCNAME").isEmpty())
                SetBillCfg(table, "COLUMNCNAME", clean);
            if (BillCfgText(table, "LABELCAPTION").isEmpty())
                SetBillCfg(table, "LABELCAPTION", raw);
            if (BillCfgText(table, "COLUMNCNAMEDEFAULT").isEmpty())
                SetBillCfg(table, "COLUMNCNAMEDEFAULT", raw);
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
            const QString storedParent = BillCfgText(table, "PARENTNAME");
            // Parent and page follow the form instead: a stored name that differs from the present
            // one is overwritten. Case is ignored for the parent.
            if (storedParent.isEmpty() || storedParent.compare(parentName, Qt::CaseInsensitive) != 0)
                SetBillCfg(table, "PARENTNAME", parentName);
            if (BillCfgText(table, "PAGENAME") != page)
                SetBillCfg(table, "PAGENAME", page);
            table->post();
            continue;
        }
        table->insert();
        SetBillCfg(table, "BTYPE", 1);
        SetBillCfg(table, "FORMNO", key);
        SetBillCfg(table, "COLUMNNAME", rowKey);
        SetBillCfg(table, "COLUMNCNAME", clean);
        SetBillCfg(table, "COLUMNCNAMEDEFAULT", raw);
        SetBillCfg(table, "LABELCAPTION", raw);
        for (const auto &[field, value] : {std::pair{"EDTLEFT", editor->x()}, std::pair{"EDTTOP", editor->y()},
                                           std::pair{"COLUMNWIDTH", editor->width()}}) {
            SetBillCfg(table, field, value);
            // Builds the twin field's name, EDTLEFT giving EDTLEFTDEFAULT. Both fields start
            // equal, and the update branch above leaves the twin alone. The temporary byte array
            // lives until the call ends, so constData stays valid.
            SetBillCfg(table, (QByteArray(field) + "DEFAULT").constData(), value);
        }
        SetBillCfg(table, "PARENTNAME", parentName);
        SetBillCfg(table, "PARENTNAMEDEFAULT", parentName);
        SetBillCfg(table, "PAGENAME", page);
        SetBillCfg(table, "PAGENAMEDEFAULT", page);
        if (label) {
            for (const auto &[field, value] : {std::pair{"LBLLEFT", label->x()}, std::pair{"LBLTOP", label->y()}}) {
                SetBillCfg(table, field, value);
                SetBillCfg(table, (QByteArray(field) + "DEFAULT").constData(), value);
            }
        }
        if (button) {
            for (const auto &[field, value] : {std::pair{"BTNLEFT", button->x()}, std::pair{"BTNTOP", button->y()}}) {
                SetBillCfg(table, field, value);
                SetBillCfg(table, (QByteArray(field) + "DEFAULT").constData(), value);
            }
        }
        SetBillCfg(table, "ALIGNTYPE", alignType);
        SetBillCfg(table, "ALIGNTYPEDEFAULT", alignType);
        SetBillCfg(table, "COLUMNORDER", order);
        SetBillCfg(table, "COLUMNORDERDEFAULT", order);
        // isHidden rather than isVisible: an editor whose form is not shown yet is not visible,
        // but it is not hidden either and must be stored as displayed.
        SetBillCfg(table, "ISDISPLAY", editor->isHidden() ? 0 : 1);
        SetBillCfg(table, "NOTE", QString());
        // An asterisk in the caption marks the field as required, so "Price*:" leads
        // ApplyFormLayoutConfig to list the editor in requiredEdits. This is decided when the row
        // is created, not on later captures.
        if (raw.contains(u'*'))
            SetBillCfg(table, "ISNOTNULL", 1);
        if (label) {
            const QFont font = label->font();
            SetBillCfg(table, "FONTNAME", font.family());
            // pointSize gives -1 for a font sized in pixels; 10 is stored then.
            SetBillCfg(table, "FONTSIZE", QString::number(font.pointSize() > 0 ? font.pointSize() : 10));
            SetBillCfg(table, "FONTCOLOR", ColorToText(label->palette().color(QPalette::WindowText)));
            SetBillCfg(table, "FONTSTYLE", FontStyleText(font));
        }
        table->post();
    }
}

// Lays the form out from its stored rows, first creating them from the present design if the key
// has none. On success requiredEdits and requiredLabels are rebuilt as parallel lists, the same
// index naming an editor and its caption.
void ApplyFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl,
                           QList<QWidget *> &requiredEdits, QStringList &requiredLabels)
{
    data::MemTable *table = DM->dtBillCfg;
    // On this return, and on the one after a failed save, the caller's two lists keep their
    // earlier contents.
    if (!table->isOpen())
        return;
    FilterBillCfg(table, 1, key);
    if (table->isEmpty()) {
        CaptureFormLayoutConfig(key, form, pageControl);
        const data::ControlsDisabled off(table);
        try {
            table->applyUpdates();
        } catch (const std::exception &e) {
            // The card keeps its design; rows that could not be stored are not kept either.
            table->cancelPendingChanges();
            ReportFailure(QStringLiteral("保存窗体的初始布局"), e, FailureAudience::Log);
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
        // An editor without a key or a row keeps its place and design and stays out of the tab
        // chain.
        if (rowKey.isEmpty() || !LocateBillCfgColumn(table, rowKey))
            continue;
        const int alignType = BillCfgInt(table, "ALIGNTYPE");
        const QString labelCaption = BillCfgText(table, "LABELCAPTION");
        const bool visible = BillCfgInt(table, "ISDISPLAY") == 1;
        const int order = BillCfgInt(table, "COLUMNORDER");
        if (BillCfgInt(table, "ISNOTNULL") == 1) {
            requiredEdits.append(editor);
            requiredLabels.append(labelCaption.trimmed());
        }
        // An unnamed parent was stored as an empty name, and an empty name would
        // match the form's first child: the editor then stays where it is.
        const QString parentName = BillCfgText(table, "PARENTNAME");
        // The parent must change before the geometry is set, because the stored coordinates are
        // relative to it. A name that matches no child leaves the parent as it is.
        if (QWidget *parent = parentName.isEmpty() ? nullptr : form->findChild<QWidget *>(parentName))
            reparentKeepingPlace(editor, parent);
        const int page = BillCfgText(table, "PAGENAME").toInt();
        // Undoes the capture's shift: page 1 becomes tag 0. Page 0, or text that is no number,
        // also gives tag 0.
        editor->setProperty("tag", page > 0 ? page - 1 : 0);
        const int width = BillCfgInt(table, "COLUMNWIDTH");
        // COLUMNWIDTH holds the editor's width in these rows. Zero or less keeps the present
        // width, and the height is not stored at all.
        editor->setGeometry(BillCfgInt(table, "EDTLEFT"), BillCfgInt(table, "EDTTOP"),
                            width > 0 ? width : editor->width(), editor->height());
        editor->setHidden(!visible);
        // An unset 0 is treated as 1, giving index 0 or left; a stored 3 gives index 2, centre.
        setEditAlignment(editor, (alignType == 0 ? 1 : alignType) - 1);
        // Back to counting from 0, so that designTabOrder plus one yields the same COLUMNORDER in
        // a later capture.
        editor->setProperty("TabOrder", order - 1);
        tabChain.append({order, editor});
        if (label) {
            if (auto *text = qobject_cast<QLabel *>(label); text && !labelCaption.isEmpty())
                text->setText(labelCaption);
            // The label follows its editor to the same parent before it is moved, since LBLLEFT
            // and LBLTOP count from that parent.
            reparentKeepingPlace(label, editor->parentWidget());
            label->move(BillCfgInt(table, "LBLLEFT"), BillCfgInt(table, "LBLTOP"));
            label->setHidden(!visible);
            const QString fontName = BillCfgText(table, "FONTNAME");
            // With no font name the label keeps its own font and also its own colour, even if
            // FONTCOLOR is filled.
            if (!fontName.isEmpty())
                applyLabelFont(label, fontName, BillCfgText(table, "FONTSIZE"), BillCfgText(table, "FONTCOLOR"),
                               BillCfgText(table, "FONTSTYLE"));
        }
        if (button) {
            reparentKeepingPlace(button, editor->parentWidget());
            button->move(BillCfgInt(table, "BTNLEFT"), BillCfgInt(table, "BTNTOP"));
            button->setHidden(!visible);
        }
    }
    // Tab order: the configured editors follow one another by their stored order.
    std::stable_sort(tabChain.begin(), tabChain.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // setTabOrder links one pair at a time, so the pairs are joined from first to last. The stable
    // sort keeps editors of equal order in list order: A, B, C with orders 3, 1, 1 are linked as
    // B, C, A.
    for (int i = 1; i < tabChain.size(); ++i)
        QWidget::setTabOrder(tabChain[i - 1].second, tabChain[i].second);
}

QString FontStyleText(const QFont &font)
{
    // One flag per position: bold, italic, underline, strikeout. Bold italic gives "1100";
    // applyLabelFont reads the same positions, so the two must change together.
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

} // namespace zelkor::client
