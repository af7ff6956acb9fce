#pragma once
// The world of the print windows' tests: logged in as ADMIN on the real
// server, with a list table of customers shown in a grid (one column hidden)
// and a driver that answers the modal windows the print windows run.

#include "client/framework/testing/clientfixture.h"

#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace zelkor::client::testing {

struct PrintWorld {
    ClientFixture f;
    bool ready = false;
    data::MemTable list;
    widgets::DataGrid grid;

    PrintWorld();
    // The stored templates of a form number as "name|mode|system default", by ID.
    static QStringList storedTemplates(const QString &formNo);
    static QByteArray storedContent(const QString &formNo, const QString &name);
    // The stored field rows of a form number's data set as "FIELDNAME=FIELDCNAME=ISPRINT".
    static QStringList storedFields(const QString &formNo, const QString &dataSetName);
    static int storedCount(const QString &sql);
};

// Answers every modal window while it lives: message boxes as ModalDriver
// does (questions Yes unless told otherwise, their texts and the other boxes'
// texts noted), every other dialog handed once to the handler.
class DialogDriver
{
public:
    explicit DialogDriver(std::function<void(QDialog *)> onDialog);
    bool answerYes = true;
    QStringList questions;
    QStringList boxes;

private:
    void tick();
    QTimer m_timer;
    std::function<void(QDialog *)> m_onDialog;
    QList<QPointer<QDialog>> m_seen;
};

} // namespace zelkor::client::testing
