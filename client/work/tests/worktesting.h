#pragma once
// What the tests of the work windows share: raw reads of the account, seeding
// of office-log rows, picture files, and user input into bound editors.

#include "client/framework/testing/clientfixture.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class QComboBox;

namespace zelkor::client::work::testing {

// The rows of a raw read through the server, each as the fields' values in order.
QList<QVariantList> ReadRows(const QString &sql, const QStringList &fields);
// One value of one office log.
QVariant LogValue(int id, const QString &field);
// Inserts an office-log row (columns = SQL values as written) and answers its ID.
int SeedLog(client::testing::ClientFixture &f, const QList<std::pair<QString, QString>> &columns);
// Picks the combo item with that text (or data) as the user does.
void PickText(QComboBox *combo, const QString &text);
void PickData(QComboBox *combo, const QVariant &data);

// A BMP picture of 16×16 green pixels in a temporary folder.
class PictureFile
{
public:
    PictureFile();
    QString path() const;

private:
    QTemporaryDir m_dir;
};

} // namespace zelkor::client::work::testing
