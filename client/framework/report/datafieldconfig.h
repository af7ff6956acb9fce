#pragma once
// The print data-field configuration text: a line "DataSetName=caption=1",
// then one line "FIELDNAME=caption=1" (or "=0" when not printed) per field.
// Written in UTF-8; read in UTF-8 or, when the bytes are not UTF-8, GBK, so
// files written by older tools in the system code page still read.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zelkor::client {

struct DataFieldLine {
    QString name;     // A: the text before the first "=", untrimmed
    QString caption;  // B: between the first and second "=", trimmed
    QString rest;     // C: after the second "=" (after the first when there is no second)
};

inline constexpr qsizetype kMaxDataFieldFileBytes = 4 * 1024 * 1024;

QByteArray WriteDataFieldConfig(const QString &dataSetCaption, const QList<DataFieldLine> &fields);
// The lines that carry "=", in file order; lines without it are skipped.
QList<DataFieldLine> ReadDataFieldConfig(const QByteArray &bytes);
// The text of the bytes: UTF-8 when they are valid UTF-8, else GBK.
QString DecodeConfigText(const QByteArray &bytes);

} // namespace zelkor::client
