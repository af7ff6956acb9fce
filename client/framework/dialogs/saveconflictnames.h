#pragma once
// A save another user got in the way of, in the saving window's words: the
// caption of each field as the window shows it (the caption beside the
// editor bound to it, its grid column, or what the window declares in its
// SaveContext), each value as the window shows it (a combo's text, 是/否, a
// document's plain text), and the lines of the conflict dialog made from the
// questions (saveconflictquestions.h).

#include "client/framework/data/savecontext.h"
#include "client/framework/dialogs/saveconflictdialog.h"
#include "client/framework/dialogs/saveconflictquestions.h"
#include "platform/data/fielddef.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace zelkor::client {

// The caption a window gives the editor or grid column of a field ("客户电话"),
// without its marks ("*", "："); empty when it shows the field nowhere.
QString FieldCaptionIn(QWidget *window, const QString &field);
// The same, the captions the saving window declares coming first.
QString FieldCaptionIn(const SaveContext &context, const QString &field);

// A value as the window shows it ("（空）" for none).
QString ConflictValueText(QWidget *window, const data::FieldDef &field, const QVariant &value);
// Two versions of a text or document that read alike but are not the same
// value (the formatting alone changed, blanks at the end): each of 您的输入
// and 当前存储值 that reads like another version it differs from says so ("（格式不同）").
void MarkFormatOnly(ConflictField &line, data::FieldType type, const QVariant &yours, const QVariant &stored,
                    const QVariant &original);

// Whether the window shows the table's rows in a grid of its own (a detail
// it shows in editors instead is named as a record is).
bool ShowsInGrid(QWidget *window, const data::MemTable *table);

// The dialog's line of each question, as the window names and shows them;
// notes in q.shownBy the names a picker filled with the codes asked about.
QList<ConflictField> QuestionLines(const SaveContext &context, const QList<PendingRecord> &records,
                                   WholeRecordQuestions &q);

} // namespace zelkor::client
