#pragma once
// The world of the layout engines' tests: logged in, with the server's layout
// rows read and this machine's table closed so that it reads the fixture's
// home folder.

#include "client/framework/testing/clientfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <QStringList>

namespace zelkor::client::testing {

struct LayoutWorld {
    ClientFixture f;
    bool ready = false;
    explicit LayoutWorld(const QStringList &seed = {}, int oper = 1, const QString &password = {})
    {
        if (!f.ok())
            return;
        for (const QString &sql : seed)
            f.execOnAccount(sql);
        if (!f.LogIn(oper, password))
            return;
        reopenServerRows();
        DM->dtBillCfgLocal->close();
        ready = true;
    }
    static void reopenServerRows()
    {
        DM->dtBillCfg->close();
        DM->dtBillCfg->open();
    }
};

} // namespace zelkor::client::testing
